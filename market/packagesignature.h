// Checks a downloaded file against a detached Ed25519 signature made with the maker's key.
#pragma once

#include <QByteArray>
#include <QString>

// True when signature is a valid Ed25519 signature of data under the public key (PEM,
// "-----BEGIN PUBLIC KEY-----"). An unreadable key or a signature of the wrong size is false.
bool verifyEd25519(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);
