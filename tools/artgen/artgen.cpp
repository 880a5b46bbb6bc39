// The artwork generator: frames, file names and writing the files.
#include "tools/artgen/artgen.h"

#include <fstream>
#include <system_error>

namespace artgen {

// Artwork goes from pose to figure to rendered sprite, then through the encoders into named byte
// buffers that WriteArtFiles puts on disk. Only the left-facing frames are rendered; the
// right-facing ones are their mirror images, so the two sides cannot drift apart.
Frames MakeFrames() {
    Frames frames;
    for (int f = 0; f < kFrameCount; ++f) {
        frames.left[f] = Render(BuildFigure(FramePose(f)), kFrameSize, kFrameSize, FrameView());
        frames.right[f] = Mirror(frames.left[f]);
    }
    return frames;
}

Sprite MakeIconImage() {
    // One pose feeds both the portrait and its view, so the framing follows the head that is
    // drawn.
    Pose pose = FramePose(0);
    return Render(BuildPortrait(pose), kIconSize, kIconSize, HeadView(pose, kIconSize));
}

std::vector<ArtFile> MakeArtFiles(const Frames& frames) {
    std::vector<ArtFile> files;
    for (bool right : {false, true}) {
        const auto& sprites = right ? frames.right : frames.left;
        std::string side = right ? "walk_right_" : "walk_left_";
        for (int f = 0; f < kFrameCount; ++f) {
            std::string stem = side + std::to_string(f);
            files.push_back({stem + ".bmp", EncodeColourBmp(sprites[f])});
            files.push_back({stem + "_mask.bmp", EncodeMaskBmp(sprites[f], !right)});
        }
    }
    files.push_back({"grallix.ico", EncodeIcon(MakeIconImage())});
    return files;
}

bool WriteArtFiles(const std::filesystem::path& dir, const std::vector<ArtFile>& files,
                   std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = dir.string() + ": " + ec.message();
        return false;
    }
    for (const ArtFile& file : files) {
        std::filesystem::path path = dir / file.name;
        std::filesystem::path temp = path;
        // For example walk_left_0.bmp.tmp: it sits beside its target, so the rename stays within
        // one directory.
        temp += ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
            // Closing flushes the buffer, so a full disk may show only now; the stream is tested
            // afterwards.
            out.close();
            if (!out) {
                std::filesystem::remove(temp, ec);
                error = temp.string() + ": cannot write";
                return false;
            }
        }
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            // The message is built before the cleanup below overwrites ec. Files already renamed
            // stay in place.
            error = path.string() + ": " + ec.message();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    return true;
}

}  // namespace artgen
