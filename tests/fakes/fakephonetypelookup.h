// The backend's device-type lookup for tests: a fixed reply, and the keys it was asked for.
#pragma once

#include "device/phonetypelookup.h"

#include <functional>

namespace testsupport {

class FakePhoneTypeLookup : public PhoneTypeLookup
{
public:
    explicit FakePhoneTypeLookup(QString reply = QString()) : reply(std::move(reply)) {}
    QString post(const QStringList &keys) override
    {
        asked << keys;
        if (duringPost)
            duringPost();
        return reply;
    }

    QString reply;
    QList<QStringList> asked;
    // Runs while the lookup "waits", as the real one runs an event loop.
    std::function<void()> duringPost;
};

} // namespace testsupport
