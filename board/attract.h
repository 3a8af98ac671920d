// The attract animation: the balls turn bright in turn, clockwise, while no game runs.
#pragma once

#include <cstdint>

class main1;

namespace board {

// The pacing: each tick adds `step` to the interval; at 50 ms the gap starts growing by 5 ms,
// at 400 ms it starts shrinking by 10 ms. One full swing takes 105 ticks and 23,625 ms.
struct Pace {
    int interval = 400;
    std::int16_t step = 0;
    friend bool operator==(const Pace&, const Pace&) = default;
};
inline constexpr int kFastest = 50;
inline constexpr int kSlowest = 400;
Pace nextPace(Pace p);

class Attract {
public:
    explicit Attract(main1& board);

    std::uint8_t animfrom = 0;  // the ball the next tick puts back to rest
    std::uint8_t animto = 0;    // the ball the next tick makes bright
    std::int16_t animstep = 0;  // added to the interval on each tick

    void anim_Timer();

private:
    main1& w_;
};

}  // namespace board
