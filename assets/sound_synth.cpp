// Synthesis of the four ball tones and the start-up jingle, written as 16-bit mono PCM WAV files.
#include "assets/sound_synth.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// The loudest sample of every sound is scaled to about 0.708 × 32767 ≈ 23198.
constexpr double kPeak = 0.708;  // -3 dBFS
constexpr double kTwoPi = 6.283185307179586;

// Equal temperament counted from A4 at 440 Hz; for example, +3 gives 440 × 2^(3/12) ≈ 523.3 Hz,
// the C5 of the chord.
double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A bell-like note: a few harmonics, the upper ones dying faster, with a short smooth attack.
void addNote(std::vector<double>& buf, double startSec, double hz, double amplitude, double decaySec)
{
    // Each pair is a harmonic multiple and its weight. The n-th harmonic decays with time constant
    // decaySec/n, so with 0.16 s the fifth fades in 0.032 s.
    static constexpr double kHarmonics[][2] = {{1.0, 1.0}, {2.0, 0.42}, {3.0, 0.18}, {4.0, 0.08}, {5.0, 0.035}};
    // The note is added into the buffer from its start to the buffer's end, so overlapping notes
    // sum. A start past the end writes nothing.
    const size_t start = static_cast<size_t>(startSec * kSampleRate);
    const double attack = 0.005 * kSampleRate;
    for (size_t i = start; i < buf.size(); ++i) {
        const double n = static_cast<double>(i - start);
        const double t = n / kSampleRate;
        // A raised-cosine rise over the first 5 ms, going from 0 up to 1, so the note starts
        // without a click.
        const double rise = n < attack ? 0.5 - 0.5 * std::cos(M_PI * n / attack) : 1.0;
        double v = 0;
        for (const auto& h : kHarmonics)
            v += h[1] * std::exp(-t * h[0] / decaySec) * std::sin(kTwoPi * hz * h[0] * t);
        buf[i] += amplitude * rise * v;
    }
}

// Fades the tail to silence and scales the loudest sample to the common peak level.
std::vector<std::int16_t> finish(std::vector<double> buf, double fadeSec)
{
    const size_t fade = static_cast<size_t>(fadeSec * kSampleRate);
    for (size_t k = 0; k < fade && k < buf.size(); ++k) {
        // k counts back from the last sample: the gain is 0 there and rises along a half cosine
        // towards 1 at the start of the fade.
        const double g = 0.5 - 0.5 * std::cos(M_PI * static_cast<double>(k) / static_cast<double>(fade));
        buf[buf.size() - 1 - k] *= g;
    }
    double peak = 0;
    for (double v : buf)
        peak = std::max(peak, std::abs(v));
    // A silent buffer gets gain 0, so it is never divided by zero.
    const double gain = peak > 0 ? kPeak * 32767.0 / peak : 0.0;
    std::vector<std::int16_t> out(buf.size());
    std::transform(buf.begin(), buf.end(), out.begin(),
                   [gain](double v) { return static_cast<std::int16_t>(std::lround(v * gain)); });
    return out;
}

// C5, E5, G5, C6 as semitones from A4.
constexpr int kChord[] = {3, 7, 10, 15};

}  // namespace

std::vector<std::int16_t> ballTone(int ball)
{
    std::vector<double> buf(static_cast<size_t>(0.40 * kSampleRate), 0.0);
    // Ball numbers are clamped to 1..4, so any other value plays the nearest tone; ball 1 gives
    // C5.
    addNote(buf, 0.0, noteHz(kChord[std::clamp(ball, 1, 4) - 1]), 1.0, 0.16);
    return finish(std::move(buf), 0.03);
}

std::vector<std::int16_t> startupJingle()
{
    std::vector<double> buf(static_cast<size_t>(1.5 * kSampleRate), 0.0);
    // The chord rises as an arpeggio at 0, 0.11, 0.22 and 0.33 s, and E6 (15 + 4 semitones)
    // follows at 0.44 s. At 0.60 s the whole chord sounds with a longer decay over C4 (3 − 12 = −9
    // semitones, about 261.6 Hz).
    double at = 0.0;
    for (int semis : kChord) {
        addNote(buf, at, noteHz(semis), 0.9, 0.14);
        at += 0.11;
    }
    addNote(buf, at, noteHz(kChord[3] + 4), 0.7, 0.12);  // E6, the top of the run
    at += 0.16;
    for (int semis : kChord)
        addNote(buf, at, noteHz(semis), 0.55, 0.45);
    addNote(buf, at, noteHz(kChord[0] - 12), 0.5, 0.55);  // C4 underneath
    return finish(std::move(buf), 0.12);
}

QByteArray wavFile(const std::vector<std::int16_t>& samples)
{
    // The canonical header is 44 bytes, and the RIFF size field counts everything after its own 8
    // bytes: 36 + the data.
    const auto dataBytes = static_cast<quint32>(samples.size() * 2);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + dataBytes));
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    // Byte rate and block alignment follow from 2 bytes per mono 16-bit frame.
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (std::int16_t s : samples)
        u16(static_cast<quint16>(s));
    return out;
}

std::vector<std::pair<QString, QByteArray>> allSounds()
{
    std::vector<std::pair<QString, QByteArray>> out;
    for (int ball = 1; ball <= 4; ++ball)
        out.emplace_back(QStringLiteral("%1.dat").arg(ball), wavFile(ballTone(ball)));
    out.emplace_back(QStringLiteral("ZedaviRodiz1.dat"), wavFile(startupJingle()));
    return out;
}

}  // namespace sound
