// The SDL peer of the running saver's presentation: a window covering the monitor that, on
// every tick, changes one 206 x 200 rectangle moving 6 pixels sideways (MovingRect) and
// presents just that rectangle through the window surface, sleeping in SDL between ticks.
//
//   peer_sdl_dirty [TICK_MS]     (55 by default, the saver's tick; ends on SIGTERM)
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "peers/moving_rect.h"

int main(int argc, char** argv) {
    const Uint64 tick = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 55;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window =
        SDL_CreateWindow("peer", bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4)
        return 1;
    MovingRect step;
    if (!step.Place(surface->w, surface->h))
        return 2;
    SDL_UpdateWindowSurface(window);
    uint32_t colour = 0;
    Uint64 next = SDL_GetTicks64() + tick;
    for (;;) {
        Uint64 now = SDL_GetTicks64();
        SDL_Event event;
        if (now < next) {
            if (SDL_WaitEventTimeout(&event, static_cast<int>(next - now)) &&
                event.type == SDL_QUIT) {
                break;
            }
            continue;
        }
        next += tick;
        colour += 0x010203;
        SDL_Rect rect{step.x, step.y, MovingRect::kWidth, MovingRect::kHeight};
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    y * surface->pitch);
            for (int i = rect.x; i < rect.x + rect.w; ++i) row[i] = colour;
        }
        SDL_UpdateWindowSurfaceRects(window, &rect, 1);
        step.Advance();
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
