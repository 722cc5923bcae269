#pragma once
// The small entry window beside the host: a pop-up frame owned by the host window, placed at the
// host's right edge (or its left when the right would leave the work area), or at the saved
// rectangle "WinWord" with a caption. Its view lays the entry mark-up out with the server's own
// layout settings and capacities, paints it double-buffered, scrolls it with its own scroll bar
// and follows a double-clicked word. Painting never activates the frame, so the host keeps the
// keyboard while the user types.

#include "platform/sound/Sonvel.h"
#include "platform/win/WinUserTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct EntryLayoutState;
class CKvFont;

// "WinWord" as left, top, right, bottom: used only when four numbers parse and the rectangle is
// not empty and meets the work area.
std::optional<RECT> ParseSavedRectangle(const char* text);
std::string FormatSavedRectangle(const RECT& rect);
// The place beside the host: at its right edge, as tall and as wide as the host is tall; on its
// left when the right edge would pass the work area.
RECT PlaceBesideHost(const RECT& host);

// The entry buffer: mark-up units with room for the terminator.
inline constexpr std::size_t kEntryViewUnits = 65536;
// The server's layout capacities.
inline constexpr std::int32_t kViewRestarts = 1024;
inline constexpr std::int32_t kViewWords = 8192;
inline constexpr std::int32_t kViewObjects = 256;
inline constexpr std::int32_t kViewHighlights = 256;

// The view's layout settings: its margins, drawing and text flags, colours and capacities, its
// tab stops without the left margin, objects drawn once, and pronunciations converted into the
// phonetic face's codes. `owner` receives the drawing callbacks.
void InitEntryViewLayout(EntryLayoutState* state, void* owner, CKvFont* baseFont);

// A decoded picture of the entry shown (a null bitmap remembers one that did not decode).
struct ViewPicture {
    int kind = 0;
    std::string identifier;
    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
};

class CEntryFrame : public SonvelListener {
public:
    // Called with a double-clicked word (without Alt held).
    using FollowWord = std::function<void(const std::u16string& word)>;
    // The sound of the entry shown (empty: none).
    using SoundSource = std::function<std::vector<std::uint8_t>()>;
    // The bytes of a picture of the entry shown: `kind` 2 names the item, 4 numbers it (empty:
    // none).
    using PictureSource = std::function<std::vector<std::uint8_t>(int kind, const std::string& identifier)>;

    // Creates the frame owned by `host`: at `saved` with a caption, else beside the host.
    // `baseFont` (may be null) is the entry's base font.
    CEntryFrame(HWND host, const std::optional<RECT>& saved, CKvFont* baseFont);
    ~CEntryFrame() override;
    CEntryFrame(const CEntryFrame&) = delete;
    CEntryFrame& operator=(const CEntryFrame&) = delete;

    HWND Window() const { return m_window; }
    HCURSOR HandCursor() const { return m_hand; }
    HWND ScrollBar() const { return m_scrollBar; }
    bool HasCaption() const;
    // Adds or removes the caption; with a caption the frame goes beside the host's top edge.
    void SetCaption(bool caption, HWND host);
    // Moves the frame beside the host.
    void MoveBeside(HWND host);
    // The entry shown, as mark-up (cut inside the entry buffer), with its headword; repaints
    // from the top. Empty mark-up leaves the window white.
    void SetEntry(std::u16string_view markup, std::u16string headword);
    const std::u16string& Headword() const { return m_headword; }
    void SetFollow(FollowWord follow) { m_follow = std::move(follow); }
    void SetSoundSource(SoundSource source) { m_soundSource = std::move(source); }
    void SetPictureSource(PictureSource source) { m_pictureSource = std::move(source); }

    // A click on the pronunciation icon plays the entry's sound; its end closes it.
    bool IsPlaying() const { return m_playing; }
    int PlaysFinished() const { return m_playsFinished; }
    void OnPlayingFinished() override;

    // The laid-out height of the entry and the scroll position (pixels).
    std::int32_t ContentHeight() const { return m_contentHeight; }
    std::int32_t ScrollPosition() const { return m_scroll; }
    std::int32_t LineHeight() const;
    const EntryLayoutState& Layout() const { return *m_state; }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    RECT PageRect() const; // the client area left of the scroll bar
    void Relayout(); // first pass: the height, then the scroll bar
    void UpdateScrollBar();
    void ScrollTo(std::int32_t position);
    void OnVScroll(int request);
    void OnDoubleClick(int x, int y);
    void OnClick(int x, int y);
    int HitTest(int x, int y, std::uint32_t flags, WCHAR* word, std::uint32_t* data);
    bool OnSetCursor();
    // The icons of the layout's objects: "pron" (wide), "pro2", "morf".
    static bool Image(void* owner, int kind, const char* name, struct LayoutImage* image);
    // The picture "symb" (kind 2) or "help" (kind 4) as a bitmap, decoded once per entry shown;
    // null when it is missing or does not decode.
    const struct ViewPicture* Picture(int kind, const char* identifier);
    void FreePictures();
    void PlayEntrySound();
    void Paint();

    HWND m_window = nullptr;
    HWND m_scrollBar = nullptr;
    std::unique_ptr<EntryLayoutState> m_state;
    std::vector<char16_t> m_markup; // terminated
    std::int32_t m_body = 0;
    std::int32_t m_contentHeight = 0;
    std::int32_t m_scroll = 0;
    std::u16string m_headword;
    FollowWord m_follow;
    SoundSource m_soundSource;
    PictureSource m_pictureSource;
    std::vector<ViewPicture> m_pictures;
    std::unique_ptr<Sonvel> m_player;
    SndBuffer m_soundBuffer;
    std::vector<std::uint8_t> m_sound;
    // The view's icons (bitmaps 131, 132 and 148 of the server): the wide and the narrow
    // pronunciation icon and the morphology icon.
    HBITMAP m_icons[3] = {};
    SIZE m_iconSizes[3] = {};
    // The library's hand cursor (cursor 130), shown over active items.
    HCURSOR m_hand = nullptr;
    bool m_playing = false;
    int m_playsFinished = 0;
};
