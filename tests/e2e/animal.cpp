// Finding the animal: the pixels of its palette grouped into blobs, and each blob that has
// a frame's proportions laid over by that frame, scaled to it, pixel by pixel.
#include "e2e/animal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include "scenario/frames.h"

namespace w16test {

namespace {

constexpr int kCells = 14;
constexpr int kTile = 8;              // blobs are grouped tile by tile, over thin black lines
constexpr int kPaletteNear = 24;      // a colour of the frames, or nearly
constexpr int kMatchNear = 60;        // a frame's colour, blended a little at its edges
constexpr double kAspectSlack = 0.1;  // a blob's width and height agree on the scale
constexpr double kMinScale = 0.3, kMaxScale = 3;
// How like a frame a blob must be. The walk scores 1 where it shows at its own size and
// over 0.7 scaled down as a preview shows it; the animal's shape in one colour, or its
// colours in its shape but out of place, score less than 0.15.
constexpr double kEnough = 0.5;
constexpr double kMainColour = 0.05;  // a colour with this share of a frame's pixels must show

int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    return d;
}

// A frame as the saver shows it: its visible pixels (opaque and not black, for black does
// not show on a cleared screen), their box, and where it is opaque or next to it.
struct Frame {
    struct Dot {
        int x, y;
        uint32_t colour;
        std::size_t ink = 0;  // its colour's place in the palette
    };
    std::vector<Dot> dots;
    Box box{1 << 30, 1 << 30, -1, -1};
    int width = 0;
    std::vector<bool> nearOpaque;
};

constexpr int kNearOpaque = 2;  // pixels of a frame's edge that a scaled picture blurs

Frame LoadFrame(int cell) {
    Frame frame;
    w16::display::Picture image = ReadBmp(FrameFile(cell, false));
    w16::display::Picture mask = ReadBmp(FrameFile(cell, true));
    if (image.pixels.empty() || image.width != mask.width || image.height != mask.height)
        return frame;
    frame.width = image.width;
    frame.nearOpaque.assign(image.pixels.size(), false);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            std::size_t at = static_cast<std::size_t>(y) * image.width + x;
            if (mask.pixels[at] != 0)
                continue;
            for (int ny = std::max(0, y - kNearOpaque);
                 ny <= std::min(image.height - 1, y + kNearOpaque); ++ny) {
                for (int nx = std::max(0, x - kNearOpaque);
                     nx <= std::min(image.width - 1, x + kNearOpaque); ++nx)
                    frame.nearOpaque[static_cast<std::size_t>(ny) * image.width + nx] = true;
            }
            if (image.pixels[at] == 0)
                continue;
            frame.dots.push_back({x, y, image.pixels[at]});
            frame.box = {std::min(frame.box.left, x), std::min(frame.box.top, y),
                         std::max(frame.box.right, x + 1), std::max(frame.box.bottom, y + 1)};
        }
    }
    return frame;
}

// The fourteen frames and every colour they show, each dot naming its colour there.
struct Art {
    std::vector<Frame> frames;
    std::vector<uint32_t> palette;
};

const Art& TheArt() {
    static const Art art = [] {
        Art loaded;
        for (int cell = 0; cell < kCells; ++cell) {
            loaded.frames.push_back(LoadFrame(cell));
            if (loaded.frames.back().dots.empty())
                ADD_FAILURE() << "cannot read the animal's frame " << FrameFile(cell, false);
            for (Frame::Dot& dot : loaded.frames.back().dots) {
                auto known = std::find(loaded.palette.begin(), loaded.palette.end(), dot.colour);
                dot.ink = static_cast<std::size_t>(known - loaded.palette.begin());
                if (known == loaded.palette.end())
                    loaded.palette.push_back(dot.colour);
            }
        }
        return loaded;
    }();
    return art;
}

const std::vector<uint32_t>& Palette() {
    return TheArt().palette;
}

bool OfThePalette(uint32_t pixel) {
    return std::any_of(Palette().begin(), Palette().end(), [pixel](uint32_t colour) {
        return Distance(pixel, colour) <= kPaletteNear;
    });
}

uint32_t At(const w16::display::Picture& picture, int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0xFFFFFF;
}

// The boxes of the palette's pixels in `area`, one for each group of tiles that touch.
std::vector<Box> Blobs(const w16::display::Picture& picture, const Box& area) {
    int columns = (area.width() + kTile - 1) / kTile, rows = (area.height() + kTile - 1) / kTile;
    std::vector<Box> tiles(static_cast<std::size_t>(columns) * rows, Box{1 << 30, 1 << 30, -1, -1});
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!OfThePalette(At(picture, x, y)))
                continue;
            Box& tile = tiles[static_cast<std::size_t>((y - area.top) / kTile) * columns +
                              (x - area.left) / kTile];
            tile = {std::min(tile.left, x), std::min(tile.top, y), std::max(tile.right, x + 1),
                    std::max(tile.bottom, y + 1)};
        }
    }
    std::vector<Box> blobs;
    std::vector<bool> seen(tiles.size(), false);
    for (std::size_t first = 0; first < tiles.size(); ++first) {
        if (seen[first] || tiles[first].right < 0)
            continue;
        Box blob = tiles[first];
        std::deque<std::size_t> next{first};
        seen[first] = true;
        while (!next.empty()) {
            int column = static_cast<int>(next.front() % columns);
            int row = static_cast<int>(next.front() / columns);
            next.pop_front();
            for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
                for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
                    std::size_t at = static_cast<std::size_t>(r) * columns + c;
                    if (seen[at] || tiles[at].right < 0)
                        continue;
                    seen[at] = true;
                    const Box& tile = tiles[at];
                    blob = {std::min(blob.left, tile.left), std::min(blob.top, tile.top),
                            std::max(blob.right, tile.right), std::max(blob.bottom, tile.bottom)};
                    next.push_back(at);
                }
            }
        }
        blobs.push_back(blob);
    }
    return blobs;
}

// How well the frame, scaled onto the blob, is what the picture shows there: the share of
// its pixels the picture shows in their colours (near where they belong, in a picture
// scaled down, whose pixels blend), the least of the shares of each colour the frame
// shows much of, and less the share of the palette's pixels in the blob that lie where
// the frame shows nothing.
double Likeness(const w16::display::Picture& picture, const Box& blob, const Frame& frame) {
    double sx = double(blob.width()) / frame.box.width();
    double sy = double(blob.height()) / frame.box.height();
    int reach = sx < 1 ? 1 : 0;
    auto shows = [&](int x, int y, uint32_t colour) {
        for (int ny = std::max(blob.top, y - reach); ny <= std::min(blob.bottom - 1, y + reach);
             ++ny) {
            for (int nx = std::max(blob.left, x - reach); nx <= std::min(blob.right - 1, x + reach);
                 ++nx) {
                if (Distance(At(picture, nx, ny), colour) <= kMatchNear)
                    return true;
            }
        }
        return false;
    };
    std::vector<std::size_t> dots(Palette().size()), matched(Palette().size());
    for (const Frame::Dot& dot : frame.dots) {
        int x = std::min(blob.right - 1, blob.left + int((dot.x - frame.box.left + 0.5) * sx));
        int y = std::min(blob.bottom - 1, blob.top + int((dot.y - frame.box.top + 0.5) * sy));
        ++dots[dot.ink];
        if (shows(x, y, Palette()[dot.ink]))
            ++matched[dot.ink];
    }
    double likeness = 0;
    for (std::size_t ink = 0; ink < dots.size(); ++ink) likeness += matched[ink];
    likeness /= frame.dots.size();
    for (std::size_t ink = 0; ink < dots.size(); ++ink) {
        if (dots[ink] >= frame.dots.size() * kMainColour)
            likeness = std::min(likeness, double(matched[ink]) / dots[ink]);
    }
    std::size_t ofPalette = 0, astray = 0;
    for (int y = blob.top; y < blob.bottom; ++y) {
        for (int x = blob.left; x < blob.right; ++x) {
            if (!OfThePalette(At(picture, x, y)))
                continue;
            ++ofPalette;
            int fx = frame.box.left + int((x - blob.left + 0.5) / sx);
            int fy = frame.box.top + int((y - blob.top + 0.5) / sy);
            if (!frame.nearOpaque[static_cast<std::size_t>(fy) * frame.width + fx])
                ++astray;
        }
    }
    return likeness * (1 - double(astray) / std::max<std::size_t>(ofPalette, 1));
}

}  // namespace

std::optional<AnimalSeen> FindAnimal(const w16::display::Picture& picture, const Box& wanted) {
    Box area = wanted.empty() ? Box{0, 0, picture.width, picture.height} : wanted;
    area = {std::max(0, area.left), std::max(0, area.top), std::min(picture.width, area.right),
            std::min(picture.height, area.bottom)};
    if (area.width() <= 0 || area.height() <= 0)
        return std::nullopt;
    std::optional<AnimalSeen> best;
    for (const Box& blob : Blobs(picture, area)) {
        for (int cell = 0; cell < kCells; ++cell) {
            const Frame& frame = TheArt().frames[cell];
            if (frame.dots.empty())
                continue;
            double sx = double(blob.width()) / frame.box.width();
            double sy = double(blob.height()) / frame.box.height();
            if (sx < kMinScale || sx > kMaxScale || std::abs(sx / sy - 1) > kAspectSlack)
                continue;
            double likeness = Likeness(picture, blob, frame);
            if (!best || likeness > best->likeness)
                best = AnimalSeen{blob, cell, (sx + sy) / 2, likeness};
        }
    }
    return best && best->likeness >= kEnough ? best : std::nullopt;
}

}  // namespace w16test
