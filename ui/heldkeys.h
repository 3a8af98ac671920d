// Which keys are held down, so that a key held counts once however the window system repeats it.
#pragma once

#include <QtGlobal>

#include <map>

class QKeyEvent;

namespace ui {

// The X server repeats a held key as a release and a press with the same time stamp. The toolkit
// marks the pair as a repeat only when it finds the press already waiting as it reads the
// release, which a busy server may not give it in time. So a press is a repeat when
//  - the toolkit marks it as one, or
//  - its key is held down already (presses with no release between them), or
//  - it carries the time stamp of its key's last release: the key was never let go.
// A key whose release went to another program counts as let go once it has been silent longer
// than any repeat takes, so it never stays held for good.
class HeldKeys {
public:
    // Whether the press begins a new hold (and should act); false for a repeat.
    bool press(const QKeyEvent& e);
    // Whether the release ends a hold; false for a release marked as a repeat.
    bool release(const QKeyEvent& e);

    // Longer than the first repeat's delay on any desktop (250 to 1000 ms).
    static constexpr quint64 kSilentLetGoMs = 1500;

private:
    struct Key {
        bool down = false;
        quint64 lastPress = 0;
        quint64 lastRelease = 0;
    };
    std::map<quint32, Key> keys_;
};

}  // namespace ui
