// Presenting surfaces on a real display (run by hand under Xvfb, with DISPLAY set): a whole
// 1024 x 768 surface, and 100 small damaged rectangles of it; argument 1 through shared memory,
// 0 in the requests.

#include "platform/gdi/Surface.h"
#include "platform/x11/X11Backend.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Measures how fast a surface filled once reaches a popup host on the X server. MakeScene fills a
// Scene or marks the run as skipped and returns false, in which case the benchmark must return
// before touching the members. Each benchmark then alternates Present with Wait, so the requests
// are sent within the timed loop. The Scene owns the backend and the surface, while the host is
// just an id that the backend handed out.
struct Scene {
    std::unique_ptr<X11Backend> backend;
    std::unique_ptr<Surface> surface;
    HostId host = 0;
};

bool MakeScene(Scene* scene, benchmark::State& state)
{
    std::string error;
    scene->backend = X11Backend::Open(nullptr, &error);
    if (!scene->backend) {
        state.SkipWithError(error.c_str());
        return false;
    }
    scene->backend->UseSharedMemory(state.range(0) != 0);
    // Asking for shared memory does not guarantee it, so the backend is asked what it really uses.
    // Without this check, argument 1 could report the time of the other path.
    if (state.range(0) != 0 && !scene->backend->UsesSharedMemory()) {
        state.SkipWithError("no shared memory with this display");
        return false;
    }
    scene->surface = Surface::Create(1024, 768, PixelFormat::Xrgb32);
    for (int y = 0; y < 768; ++y) {
        // Green rises with x and blue repeats every 256 rows: x 512 gives 127 in bits 8 to 15, and
        // y 300 gives 44 in the low byte.
        for (int x = 0; x < 1024; ++x)
            scene->surface->SetPixel(
                x, y, std::uint32_t(x * 255 / 1024) << 8 | std::uint32_t(y & 0xFF));
    }
    HostDescription description;
    description.kind = HostKind::Popup;
    description.rect = RECT {0, 0, 1024, 768};
    scene->host = scene->backend->CreateHost(description);
    scene->backend->ShowHost(scene->host, true);
    return true;
}

void BM_PresentWholeSurface(benchmark::State& state)
{
    Scene scene;
    if (!MakeScene(&scene, state))
        return;
    for (auto _ : state) {
        scene.backend->Present(scene.host, *scene.surface, RECT {0, 0, 1024, 768});
        scene.backend->Wait(0); // flushes and takes what the server sent back
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentWholeSurface)->Arg(0)->Arg(1);

void BM_PresentSmallRectangles(benchmark::State& state)
{
    Scene scene;
    if (!MakeScene(&scene, state))
        return;
    for (auto _ : state) {
        for (int index = 0; index < 100; ++index) {
            // The largest remainders, 999 and 739, keep the rectangle's right edge at 1023 and its
            // bottom at 755, inside the surface.
            const int x = (index * 97) % 1000;
            const int y = (index * 53) % 740;
            scene.backend->Present(scene.host, *scene.surface, RECT {x, y, x + 24, y + 16});
        }
        // One Wait serves all 100 rectangles, so its cost is spread over the batch instead of
        // being added to each.
        scene.backend->Wait(0);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PresentSmallRectangles)->Arg(0)->Arg(1);

} // namespace
