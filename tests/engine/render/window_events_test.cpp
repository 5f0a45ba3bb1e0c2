// SDL mouse and touch events turned into primary-pointer events, without a
// display: positions in drawable pixels from the bottom left, high-DPI scaling,
// what is not pointer input, and a second finger left to PointerInput to ignore.

#include "engine/render/window_events.hpp"

#include <SDL.h>
#include <gmock/gmock.h>

#include <optional>

#include "headless_world.hpp"

namespace engine {
namespace {

// Mouse positions are in window points from the top left. Zero-initialising leaves the unset
// fields at 0, and a `which` of SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event event{};
    event.type = type;
    event.button.x = x;
    event.button.y = y;
    event.button.button = button;
    event.button.which = which;
    return event;
}

// Motion events carry a mask of the buttons held, so callers pass SDL_BUTTON_LMASK here and not
// the button number SDL_BUTTON_LEFT.
SDL_Event MouseMotion(int x, int y, Uint32 buttons, Uint32 which = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = buttons;
    event.motion.which = which;
    return event;
}

// SDL gives touch positions as fractions of the window, 0 to 1 from the top left, not as points.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.fingerId = finger;
    return event;
}

// The repeat field stays 0, which makes this a first press; a held key needs it set afterwards.
SDL_Event Key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

// Window size in points first, then the drawable's size in pixels; here the two are equal.
constexpr WindowGeometry kPlain{720, 1280, 720, 1280};
constexpr WindowGeometry kRetina{360, 640, 720, 1280};  // two pixels per point

// An empty `expected` means the event must not become a pointer sample.
struct Row {
    const char* what;
    SDL_Event event;
    WindowGeometry geometry;
    std::optional<PointerSample> expected;
};

TEST(WindowEventsTest, SdlEventsBecomePointerSamplesInDrawablePixelsFromTheBottomLeft) {
    using A = PointerAction;
    // A mouse position is moved to the centre of its point, scaled and flipped. Point (100, 40) at
    // two pixels per point gives x = 100.5 * 2 = 201 and y = 1280 - 40.5 * 2 = 1199. Touches are
    // scaled by the drawable without the half point: 0.25, 0.25 gives 180 and 1280 - 320 = 960.
    // The mouse is finger 0, so SDL finger ids are raised by one: 7 becomes 8, and 0 becomes 1.
    const Row rows[] = {
        {"press at the top left point", MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), kPlain,
         PointerSample{A::Down, {0.5f, 1279.5f}, 0}},
        {"release at the bottom right point", MouseButton(SDL_MOUSEBUTTONUP, 719, 1279), kPlain,
         PointerSample{A::Up, {719.5f, 0.5f}, 0}},
        {"high DPI: points scale to pixels", MouseButton(SDL_MOUSEBUTTONDOWN, 100, 40), kRetina,
         PointerSample{A::Down, {201.0f, 1199.0f}, 0}},
        {"drag with the left button", MouseMotion(300, 600, SDL_BUTTON_LMASK), kPlain,
         PointerSample{A::Move, {300.5f, 679.5f}, 0}},
        {"hover", MouseMotion(300, 600, 0), kPlain, std::nullopt},
        {"drag with the right button", MouseMotion(300, 600, SDL_BUTTON_RMASK), kPlain,
         std::nullopt},
        {"right button", MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), kPlain,
         std::nullopt},
        {"a mouse press made up from a touch",
         MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kPlain,
         std::nullopt},
        {"touch: normalised, scaled by the drawable", Finger(SDL_FINGERDOWN, 0.25f, 0.25f, 7),
         kRetina, PointerSample{A::Down, {180, 960}, 8}},
        {"touch moves", Finger(SDL_FINGERMOTION, 1.0f, 0.0f, 7), kPlain,
         PointerSample{A::Move, {720, 1280}, 8}},
        {"touch lifts", Finger(SDL_FINGERUP, 0.5f, 1.0f, 0), kPlain,
         PointerSample{A::Up, {360, 0}, 1}},
        {"a key", Key(SDLK_SPACE), kPlain, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<PointerSample> sample = ToPointerSample(row.event, row.geometry);
        // Past this check both optionals are filled or both are empty, so testing `sample` alone
        // is enough before either is read.
        ASSERT_EQ(sample.has_value(), row.expected.has_value());
        if (!sample) continue;
        EXPECT_EQ(sample->action, row.expected->action);
        EXPECT_FLOAT_EQ(sample->position.x, row.expected->position.x);
        EXPECT_FLOAT_EQ(sample->position.y, row.expected->position.y);
        EXPECT_EQ(sample->finger, row.expected->finger);
    }
}

// Window events share one type and differ in this inner code, so the type alone does not tell
// focus loss from minimising.
SDL_Event Window(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// The application events used here are told apart by their type alone, so nothing else is filled
// in.
SDL_Event App(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// What pauses the game and what sends it away and back: a browser tab put in
// the background hides the window without minimising it.
TEST(WindowEventsTest, PauseRequestsAndLeavingAndComingBack) {
    // The two answers are independent. `pause` says whether the event asks for a pause; `away` is
    // true when the game leaves the screen, false when it comes back, and empty when neither
    // happens.
    struct PauseRow {
        const char* what;
        SDL_Event event;
        bool pause;
        std::optional<bool> away;
    };
    // A held key sends further key-down events with repeat set. Those must not count as new
    // requests, or holding Escape would keep asking.
    SDL_Event repeated_escape = Key(SDLK_ESCAPE);
    repeated_escape.key.repeat = 1;
    // Losing focus asks for a pause though the window may still be visible, so `away` stays empty.
    // The events that bring the game back report false for `away` and ask for no pause.
    const PauseRow rows[] = {
        {"Escape", Key(SDLK_ESCAPE), true, std::nullopt},
        {"Escape held down", repeated_escape, false, std::nullopt},
        {"a phone's Back key", Key(SDLK_AC_BACK), true, std::nullopt},
        {"another key", Key(SDLK_SPACE), false, std::nullopt},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), true, std::nullopt},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), false, std::nullopt},
        {"minimised", Window(SDL_WINDOWEVENT_MINIMIZED), true, true},
        {"restored", Window(SDL_WINDOWEVENT_RESTORED), false, false},
        {"hidden (a tab in the background)", Window(SDL_WINDOWEVENT_HIDDEN), true, true},
        {"shown again", Window(SDL_WINDOWEVENT_SHOWN), false, false},
        {"resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED), false, std::nullopt},
        {"to the background", App(SDL_APP_WILLENTERBACKGROUND), true, true},
        {"back to the foreground", App(SDL_APP_DIDENTERFOREGROUND), false, false},
        {"a press", MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5), false, std::nullopt},
    };
    for (const PauseRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(IsPauseRequest(row.event), row.pause);
        EXPECT_EQ(PauseChange(row.event), row.away);
    }
}

class SecondFingerTest : public testing_support::HeadlessWorld {};

TEST_F(SecondFingerTest, ASecondTouchWhileTheFirstIsDownIsIgnored) {
    PointerInput& pointer = PointerInput::Of(World());
    // The second finger's whole touch, down, move and up, falls between the first finger's press
    // and its move, so just two of the five samples should be applied.
    const SDL_Event events[] = {
        Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 2),
        Finger(SDL_FINGERMOTION, 0.2f, 0.2f, 2), Finger(SDL_FINGERUP, 0.1f, 0.1f, 2),
        Finger(SDL_FINGERMOTION, 0.5f, 0.25f, 1)};
    for (const SDL_Event& event : events) {
        std::optional<PointerSample> sample = ToPointerSample(event, kPlain);
        // The conversion lets all five events through, as it looks at one event at a time; leaving
        // out the second finger is the work of PointerInput.
        ASSERT_TRUE(sample);
        pointer.QueueNow(sample->action, sample->position, sample->finger);
    }
    // The queued samples take effect in this step. The press and the move land in the same frame,
    // so Down and Held are both true.
    Step();
    EXPECT_TRUE(pointer.Down());
    EXPECT_TRUE(pointer.Held());
    EXPECT_FALSE(pointer.Up()) << "the second finger's lift is not the pointer's";
    // The first finger's last place: 0.5 * 720 = 360 and 1280 - 0.25 * 1280 = 960.
    EXPECT_EQ(pointer.Position(), Vec2(360, 960));
    ASSERT_EQ(pointer.Applied().size(), 2u);
    EXPECT_EQ(pointer.Applied()[1].finger, 2) << "finger 1 in SDL is finger 2 here";
}

}  // namespace
}  // namespace engine
