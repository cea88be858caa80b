/*
 * Checks how PlaceOnScreen picks a window rectangle from a remembered place, a preferred size, a
 * least size and the screen, and that the place file round-trips while any other content reads as
 * no place. Judging by the cases, the four fields are x, y, width and height.
 */
#include "app/window_place.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace quorvel::app {
namespace {

TEST(WindowPlace, OpensWhereItWasLeftWhenThatLiesOnTheScreenElseCentred) {
    const WindowPlace preferred{0, 0, 689, 332};
    const WindowPlace least{0, 0, 200, 120};
    const WindowPlace wide{0, 0, 1920, 1050};
    const WindowPlace halfOf1280{0, 0, 640, 450};  // 1280x900 at scale 2
    struct Case {
        const char* name;
        std::optional<WindowPlace> remembered;
        WindowPlace screen;
        WindowPlace expected;
    };
    // The centred cases show the rule. On the wide screen, x = (1920 - 689) / 2 = 615 and y =
    // (1050 - 332) / 2 = 359. On the small screen the preferred width is too wide and becomes 576,
    // leaving 32 on each side. Below the least size the window is still centred, so (150 - 200) /
    // 2 gives -25 and (100 - 120) / 2 gives -10.
    const Case cases[] = {
        {"first opening", std::nullopt, wide, {615, 359, 689, 332}},
        {"first opening on a small screen", std::nullopt, halfOf1280, {32, 59, 576, 332}},
        {"remembered", WindowPlace{100, 50, 900, 600}, wide, {100, 50, 900, 600}},
        {"remembered on a screen to the right",
         WindowPlace{2000, 50, 900, 600},
         {1920, 0, 1920, 1050},
         {2000, 50, 900, 600}},
        {"left on a screen that is gone", WindowPlace{2000, 50, 900, 600}, wide, {615, 359, 689, 332}},
        {"partly off the screen", WindowPlace{-50, 10, 600, 300}, wide, {615, 359, 689, 332}},
        {"larger than the screen now", WindowPlace{0, 0, 1900, 1000}, halfOf1280, {0, 0, 640, 450}},
        {"never below the least size", std::nullopt, {0, 0, 150, 100}, {-25, -10, 200, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceOnScreen(c.remembered, preferred, least, c.screen), c.expected);
    }
}

TEST(WindowPlace, FileRoundTripsAndAnythingElseIsNoPlace) {
    test_support::TempDir dir;
    const std::string path = dir.File("janela.txt");
    // A file that does not exist yet reads as no place.
    EXPECT_EQ(ReadWindowPlace(path), std::nullopt);
    WriteWindowPlace(path, {-10, 20, 640, 480});
    EXPECT_EQ(ReadWindowPlace(path), (WindowPlace{-10, 20, 640, 480}));
    // Each of these is rejected: empty text, a missing field, a zero width, a fifth field and
    // non-numbers.
    for (const char* text : {"", "1 2 3", "1 2 0 4\n", "1 2 3 4 5\n", "a b c d\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(path) << text;
        EXPECT_EQ(ReadWindowPlace(path), std::nullopt);
    }
}

}  // namespace
}  // namespace quorvel::app
