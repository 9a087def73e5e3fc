/*
 * Verifies a detached Ed25519 signature with OpenSSL, and returns false at the first step that
 * fails.
 */
#include "market/packagesignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {
// Ed25519 signatures have one fixed length, so any other size is turned away before the key is
// parsed.
constexpr int ed25519SignatureSize = 64;
} // namespace

bool verifyEd25519(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature)
{
    if (signature.size() != ed25519SignatureSize || publicKeyPem.isEmpty())
        return false;
    // The BIO reads publicKeyPem's own bytes without copying them, so the array has to outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(publicKeyPem.constData(), publicKeyPem.size()),
                                                  &BIO_free);
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr),
                                                            &EVP_PKEY_free);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes internally; OpenSSL requires the digest argument to be null for it.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match: 0 is a mismatch and a negative value an error.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size()))
           == 1;
}
