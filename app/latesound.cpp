// A sound that waits for its device.
#include "app/latesound.h"

namespace app {

// Until the device is open, each request overwrites the one pending, so only the last waits.
void LateSound::start(const QString& path, bool noDefault)
{
    if (real_)
        real_->play(path, noDefault);
    else
        pending_ = Request{path, noDefault};
}

void LateSound::setInPlay(bool on)
{
    inPlay_ = on;
    if (real_)
        real_->setInPlay(on);
}

void LateSound::stop()
{
    pending_.reset();
    if (real_)
        real_->stop();
}

void LateSound::open()
{
    if (real_ || !opener_)
        return;
    // The opener is emptied before it runs, so it runs at most once; a null device becomes a
    // silent one, so later calls return early.
    real_ = std::exchange(opener_, {})();
    if (!real_)
        real_ = std::make_unique<platform::NullSound>();
    if (inPlay_)
        real_->setInPlay(true);
    if (pending_)
        real_->play(pending_->path, pending_->noDefault);
    pending_.reset();
}

}  // namespace app
