// Keeps what a modal box changes on the screen and puts it back however the
// box is left (return, BREAK, quit): the colour in force, the cursor shape,
// and a rectangle of the screen once the box knows where it stands.
#pragma once
#include <string>

namespace gesterr {

class KeptScreen {
public:
    // Remembers the colour in force and hides the cursor, keeping its shape.
    KeptScreen();
    // Copies the rectangle (SAVESCREEN) for putting back at the end.
    void save(int top, int left, int bottom, int right);
    // Sets the colour again, restores the rectangle, then the cursor shape.
    ~KeptScreen();

    KeptScreen(const KeptScreen&) = delete;
    KeptScreen& operator=(const KeptScreen&) = delete;

private:
    std::string colour_;
    int cursor_;
    bool saved_ = false;
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
    std::string cells_;
};

}  // namespace gesterr
