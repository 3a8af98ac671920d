// The mixer behind the sound facility on SDL's dummy driver: the device is let go after a few
// seconds of silence out of play, kept through a game, and taken again for the next sound.
#include "core/clock.h"
#include "platform/linux/sdlsound.h"

#include <QFile>
#include <QTemporaryDir>

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::kReleaseAfterMs;
using platform::soundDeviceOpen;

// A quarter second (or as many samples as asked for) of a 440 Hz square wave, 16-bit mono.
QByteArray tinyWav(int samples = 11025)
{
    QByteArray pcm;
    for (int i = 0; i < samples; ++i) {
        const qint16 v = (i / 50) % 2 ? 8000 : -8000;
        pcm.append(char(v & 0xff));
        pcm.append(char((v >> 8) & 0xff));
    }
    auto le = [](QByteArray& b, quint32 v, int n) {
        for (int k = 0; k < n; ++k)
            b.append(char((v >> (8 * k)) & 0xff));
    };
    QByteArray w("RIFF");
    le(w, quint32(36 + pcm.size()), 4);
    w.append("WAVEfmt ");
    le(w, 16, 4), le(w, 1, 2), le(w, 1, 2), le(w, 44100, 4), le(w, 88200, 4), le(w, 2, 2), le(w, 16, 2);
    w.append("data");
    le(w, quint32(pcm.size()), 4);
    return w + pcm;
}

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the environment's driver, whatever an earlier one fell back to.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        ASSERT_TRUE(dir.isValid());
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tinyWav());
    }

    // Whether the channel is sounding right now (the dummy driver plays in real time, and a
    // sound just started is still far from its end).
    static bool sounding() { return Mix_Playing(0) != 0; }

    core::VirtualClock clock;
    QTemporaryDir dir;
    QString wav = dir.filePath(QStringLiteral("1.dat"));
};

TEST_F(SoundDevice, OutOfPlayTheDeviceGoesAfterSilenceAndComesBackForTheNextSound)
{
    auto sound = platform::openSound(clock);
    ASSERT_TRUE(soundDeviceOpen());
    sound->play(wav);
    EXPECT_TRUE(sounding());

    clock.advance(kReleaseAfterMs - 1);
    EXPECT_TRUE(soundDeviceOpen()) << "let go before the silence was long enough";
    sound->play(wav);  // a new sound starts the count again
    clock.advance(kReleaseAfterMs - 1);
    EXPECT_TRUE(soundDeviceOpen()) << "a sound during the count did not restart it";
    clock.advance(1);
    EXPECT_FALSE(soundDeviceOpen());

    // The sound loaded before the device went plays again from its cache, and the default beep
    // stands in for a missing file, both on the device taken again.
    sound->play(wav);
    EXPECT_TRUE(soundDeviceOpen());
    EXPECT_TRUE(sounding());
    clock.advance(kReleaseAfterMs);
    EXPECT_FALSE(soundDeviceOpen());
    sound->play(dir.filePath(QStringLiteral("missing.dat")));
    EXPECT_TRUE(sounding()) << "no beep for a missing file after the device came back";
    sound->play(dir.filePath(QStringLiteral("missing.dat")), true);
    EXPECT_FALSE(sounding()) << "no default sound was asked for";
}

TEST_F(SoundDevice, AGameKeepsTheDeviceHoweverLongThePlayerThinks)
{
    auto sound = platform::openSound(clock);
    clock.advance(kReleaseAfterMs);
    ASSERT_FALSE(soundDeviceOpen());

    sound->setInPlay(true);
    EXPECT_TRUE(soundDeviceOpen()) << "the game's first sound is a second away: the device opens at its start";
    sound->play(wav);
    clock.advance(60'000);
    EXPECT_TRUE(soundDeviceOpen()) << "let go in the middle of a game";

    sound->play(wav);  // the wrong press ends the game
    sound->setInPlay(false);
    EXPECT_TRUE(sounding()) << "the game's last sound was cut off";
    clock.advance(kReleaseAfterMs - 1);
    EXPECT_TRUE(soundDeviceOpen());
    clock.advance(1);
    EXPECT_FALSE(soundDeviceOpen());
}

std::vector<std::string> notes;
void takeNote(const char* text) { notes.emplace_back(text); }

TEST_F(SoundDevice, ADeviceGoneWhileReleasedGivesWayToSilenceWithOneNote)
{
    notes.clear();
    auto sound = platform::openSound(clock, takeNote);
    ASSERT_TRUE(notes.empty());
    clock.advance(kReleaseAfterMs);
    ASSERT_FALSE(soundDeviceOpen());

    setenv("SDL_AUDIODRIVER", "gone", 1);  // no such driver: the device cannot be opened again
    sound->play(wav);
    EXPECT_TRUE(soundDeviceOpen()) << "no silent stand-in for the missing device";
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "gone") << "the program's stand-in leaks to the programs it starts";
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "the audio device could not be opened again; the game goes on silently");
    clock.advance(kReleaseAfterMs);
    sound->play(wav);
    EXPECT_EQ(notes.size(), 1u) << "the note is given once";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(SoundDevice, NoDeviceAtTheStartGivesTheSilentDriverToThisProgramOnly)
{
    notes.clear();
    setenv("SDL_AUDIODRIVER", "gone", 1);
    auto sound = platform::openSound(clock, takeNote);
    ASSERT_EQ(notes, std::vector<std::string>{"no audio device could be opened; the game runs silently"});
    EXPECT_TRUE(soundDeviceOpen());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "gone") << "the program's stand-in leaks to the programs it starts";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(SoundDevice, TheEndSignalsStayTheProgramsWhileTheDeviceIsOpen)
{
    auto sound = platform::openSound(clock);
    sound->setInPlay(true);
    ASSERT_TRUE(soundDeviceOpen());
    for (const int sig : {SIGINT, SIGTERM}) {
        struct sigaction now = {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "SDL took signal " << sig << ", which then no longer ends the program";
    }
}

TEST_F(SoundDevice, AFileOverTheBoundIsNotRead)
{
    // A playable sound of 17 MiB: past the bound it is treated as unplayable.
    const QString big = dir.filePath(QStringLiteral("big.dat"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tinyWav(17 << 19));
    f.close();
    auto sound = platform::openSound(clock);
    sound->play(big, true);
    EXPECT_FALSE(sounding());
    sound->play(big);
    EXPECT_TRUE(sounding()) << "the beep stands in for it";
}

TEST_F(SoundDevice, AFifoInPlaceOfASoundIsNotWaitedOn)
{
    const QString fifo = dir.filePath(QStringLiteral("ZedaviRodiz1.dat"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto sound = platform::openSound(clock);
    sound->play(fifo, true);
    EXPECT_FALSE(sounding());
    sound->play(fifo);
    EXPECT_TRUE(sounding()) << "the beep stands in for it";
}

TEST_F(SoundDevice, ReleasedWhenTheSoundIsDestroyed)
{
    {
        auto sound = platform::openSound(clock);
        sound->setInPlay(true);
        ASSERT_TRUE(soundDeviceOpen());
    }
    EXPECT_FALSE(soundDeviceOpen());
    clock.advance(kReleaseAfterMs);  // its timer went with it
}

}  // namespace
