// Synthesis of the four ball tones and the start-up jingle, written as 16-bit mono PCM WAV files.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace sound {

inline constexpr int kSampleRate = 44100;

// Ball n (1..4): one note of a C major chord, C5 E5 G5 C6.
std::vector<std::int16_t> ballTone(int ball);
// A rising arpeggio that settles on the full chord.
std::vector<std::int16_t> startupJingle();

// A complete RIFF WAVE file: mono, 16-bit, kSampleRate.
QByteArray wavFile(const std::vector<std::int16_t>& samples);

// File names and contents of every sound the program plays.
std::vector<std::pair<QString, QByteArray>> allSounds();

}  // namespace sound
