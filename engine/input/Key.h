/*
 * Defines the keyboard keys from a single list whose rows hold an identifier, a control name and
 * an SDL scancode. The list is expanded once into the Key enumerators and again into the table
 * behind the conversion functions, so both follow the row order and a key's number doubles as its
 * table index. Inserting or moving a row renumbers the keys after it, while names and scancodes
 * stay as they are. Converting unknown input yields a neutral value rather than an error.
 */
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// Keyboard keys by physical position (SDL scancodes), named as the control names of
// `<Keyboard>/...` binding paths and of script `key` steps.
// clang-format off
#define TRICKSTEP_KEYS(X) \
    X(A, "a", SDL_SCANCODE_A) \
    X(B, "b", SDL_SCANCODE_B) \
    X(C, "c", SDL_SCANCODE_C) \
    X(D, "d", SDL_SCANCODE_D) \
    X(E, "e", SDL_SCANCODE_E) \
    X(F, "f", SDL_SCANCODE_F) \
    X(G, "g", SDL_SCANCODE_G) \
    X(H, "h", SDL_SCANCODE_H) \
    X(I, "i", SDL_SCANCODE_I) \
    X(J, "j", SDL_SCANCODE_J) \
    X(K, "k", SDL_SCANCODE_K) \
    X(L, "l", SDL_SCANCODE_L) \
    X(M, "m", SDL_SCANCODE_M) \
    X(N, "n", SDL_SCANCODE_N) \
    X(O, "o", SDL_SCANCODE_O) \
    X(P, "p", SDL_SCANCODE_P) \
    X(Q, "q", SDL_SCANCODE_Q) \
    X(R, "r", SDL_SCANCODE_R) \
    X(S, "s", SDL_SCANCODE_S) \
    X(T, "t", SDL_SCANCODE_T) \
    X(U, "u", SDL_SCANCODE_U) \
    X(V, "v", SDL_SCANCODE_V) \
    X(W, "w", SDL_SCANCODE_W) \
    X(X, "x", SDL_SCANCODE_X) \
    X(Y, "y", SDL_SCANCODE_Y) \
    X(Z, "z", SDL_SCANCODE_Z) \
    X(Digit1, "1", SDL_SCANCODE_1) \
    X(Digit2, "2", SDL_SCANCODE_2) \
    X(Digit3, "3", SDL_SCANCODE_3) \
    X(Digit4, "4", SDL_SCANCODE_4) \
    X(Digit5, "5", SDL_SCANCODE_5) \
    X(Digit6, "6", SDL_SCANCODE_6) \
    X(Digit7, "7", SDL_SCANCODE_7) \
    X(Digit8, "8", SDL_SCANCODE_8) \
    X(Digit9, "9", SDL_SCANCODE_9) \
    X(Digit0, "0", SDL_SCANCODE_0) \
    X(Space, "space", SDL_SCANCODE_SPACE) \
    X(Enter, "enter", SDL_SCANCODE_RETURN) \
    X(Escape, "escape", SDL_SCANCODE_ESCAPE) \
    X(Tab, "tab", SDL_SCANCODE_TAB) \
    X(Backspace, "backspace", SDL_SCANCODE_BACKSPACE) \
    X(Backquote, "backquote", SDL_SCANCODE_GRAVE) \
    X(Quote, "quote", SDL_SCANCODE_APOSTROPHE) \
    X(Semicolon, "semicolon", SDL_SCANCODE_SEMICOLON) \
    X(Comma, "comma", SDL_SCANCODE_COMMA) \
    X(Period, "period", SDL_SCANCODE_PERIOD) \
    X(Slash, "slash", SDL_SCANCODE_SLASH) \
    X(Backslash, "backslash", SDL_SCANCODE_BACKSLASH) \
    X(LeftBracket, "leftBracket", SDL_SCANCODE_LEFTBRACKET) \
    X(RightBracket, "rightBracket", SDL_SCANCODE_RIGHTBRACKET) \
    X(Minus, "minus", SDL_SCANCODE_MINUS) \
    X(Equals, "equals", SDL_SCANCODE_EQUALS) \
    X(LeftShift, "leftShift", SDL_SCANCODE_LSHIFT) \
    X(RightShift, "rightShift", SDL_SCANCODE_RSHIFT) \
    X(LeftCtrl, "leftCtrl", SDL_SCANCODE_LCTRL) \
    X(RightCtrl, "rightCtrl", SDL_SCANCODE_RCTRL) \
    X(LeftAlt, "leftAlt", SDL_SCANCODE_LALT) \
    X(RightAlt, "rightAlt", SDL_SCANCODE_RALT) \
    X(LeftMeta, "leftMeta", SDL_SCANCODE_LGUI) \
    X(RightMeta, "rightMeta", SDL_SCANCODE_RGUI) \
    X(LeftArrow, "leftArrow", SDL_SCANCODE_LEFT) \
    X(RightArrow, "rightArrow", SDL_SCANCODE_RIGHT) \
    X(UpArrow, "upArrow", SDL_SCANCODE_UP) \
    X(DownArrow, "downArrow", SDL_SCANCODE_DOWN) \
    X(Insert, "insert", SDL_SCANCODE_INSERT) \
    X(Delete, "delete", SDL_SCANCODE_DELETE) \
    X(Home, "home", SDL_SCANCODE_HOME) \
    X(End, "end", SDL_SCANCODE_END) \
    X(PageUp, "pageUp", SDL_SCANCODE_PAGEUP) \
    X(PageDown, "pageDown", SDL_SCANCODE_PAGEDOWN) \
    X(CapsLock, "capsLock", SDL_SCANCODE_CAPSLOCK) \
    X(Pause, "pause", SDL_SCANCODE_PAUSE) \
    X(F1, "f1", SDL_SCANCODE_F1) \
    X(F2, "f2", SDL_SCANCODE_F2) \
    X(F3, "f3", SDL_SCANCODE_F3) \
    X(F4, "f4", SDL_SCANCODE_F4) \
    X(F5, "f5", SDL_SCANCODE_F5) \
    X(F6, "f6", SDL_SCANCODE_F6) \
    X(F7, "f7", SDL_SCANCODE_F7) \
    X(F8, "f8", SDL_SCANCODE_F8) \
    X(F9, "f9", SDL_SCANCODE_F9) \
    X(F10, "f10", SDL_SCANCODE_F10) \
    X(F11, "f11", SDL_SCANCODE_F11) \
    X(F12, "f12", SDL_SCANCODE_F12) \
    X(Numpad0, "numpad0", SDL_SCANCODE_KP_0) \
    X(Numpad1, "numpad1", SDL_SCANCODE_KP_1) \
    X(Numpad2, "numpad2", SDL_SCANCODE_KP_2) \
    X(Numpad3, "numpad3", SDL_SCANCODE_KP_3) \
    X(Numpad4, "numpad4", SDL_SCANCODE_KP_4) \
    X(Numpad5, "numpad5", SDL_SCANCODE_KP_5) \
    X(Numpad6, "numpad6", SDL_SCANCODE_KP_6) \
    X(Numpad7, "numpad7", SDL_SCANCODE_KP_7) \
    X(Numpad8, "numpad8", SDL_SCANCODE_KP_8) \
    X(Numpad9, "numpad9", SDL_SCANCODE_KP_9) \
    X(NumpadEnter, "numpadEnter", SDL_SCANCODE_KP_ENTER)
// clang-format on

enum class Key : std::uint8_t {
    // Must stay first, with the value 0: a zero-filled array of Key then reads as None throughout,
    // and the lookup table reserves its row 0 for it.
    None,
#define TRICKSTEP_KEY_ENUM(id, name, scancode) id,
    // Rows are numbered from 1 in list order: A is 1, Z is 26, Digit1 is 27 and Space is 37. The
    // underlying type is one byte, so Count must not pass 255.
    TRICKSTEP_KEYS(TRICKSTEP_KEY_ENUM)
#undef TRICKSTEP_KEY_ENUM
        Count
};

// Counts None as well: 95 rows make it 96, and valid values run from 0 to 95. An array of this
// size can be indexed directly by a Key below Count.
constexpr std::size_t KEY_COUNT = static_cast<std::size_t>(Key::Count);

// The control name ("leftShift"); "" for Key::None.
std::string_view KeyName(Key key);
// Key::None for an unknown name.
Key KeyFromName(std::string_view name);
// Key::None for SDL_SCANCODE_UNKNOWN, for a value outside SDL's range and for a scancode the list
// does not hold. Should two rows share a scancode, the later one wins here, whereas KeyFromName
// takes the first row with a matching name.
Key KeyFromScancode(SDL_Scancode scancode);
// SDL_SCANCODE_UNKNOWN for Key::None, for Count and for values beyond it. The listed scancodes are
// all different, so KeyFromScancode reverses this for a listed key: Enter gives
// SDL_SCANCODE_RETURN, which gives Enter back.
SDL_Scancode ScancodeOf(Key key);

}  // namespace engine
