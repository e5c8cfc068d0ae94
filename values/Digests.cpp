// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/Digests.h"

#include <libdeflate.h>
#include <openssl/evp.h>

#include <new>

namespace {

// Computes a digest piece by piece, with OpenSSL's EVP interface for MD5 and the SHA kinds and
// libdeflate for CRC-32. A null return here selects CRC-32: the constructor then leaves m_evp
// empty, and Update and HexResult branch on that. Pieces must be given to Update in order, with
// HexResult last.
const EVP_MD* Algorithm(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Md5: return EVP_md5();
    case DigestKind::Sha1: return EVP_sha1();
    case DigestKind::Sha256: return EVP_sha256();
    default: return nullptr;
    }
}

std::string Hex(const unsigned char* bytes, std::size_t n)
{
    // High half first, leading zeros kept: the byte 0x0A becomes "0a".
    static const char kDigits[] = "0123456789abcdef";
    std::string text(2 * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return text;
}

} // namespace

struct Digest::Evp {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Evp() { EVP_MD_CTX_free(ctx); }
};

const char* DigestName(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Crc32: return "CRC-32";
    case DigestKind::Md5: return "MD5";
    case DigestKind::Sha1: return "SHA-1";
    case DigestKind::Sha256: return "SHA-256";
    }
    return "";
}

// Two characters for each byte of the digest, so MD5's 16 bytes give 32.
int DigestHexLength(DigestKind kind)
{
    switch (kind) {
    case DigestKind::Crc32: return 8;
    case DigestKind::Md5: return 32;
    case DigestKind::Sha1: return 40;
    case DigestKind::Sha256: return 64;
    }
    return 0;
}

Digest::Digest(DigestKind kind)
{
    if (const EVP_MD* md = Algorithm(kind)) {
        m_evp = std::make_unique<Evp>();
        // Only a library without the algorithms at all fails here.
        if (!m_evp->ctx || EVP_DigestInit_ex(m_evp->ctx, md, nullptr) != 1)
            throw std::bad_alloc();
    }
}

Digest::~Digest() = default;

void Digest::Update(std::span<const std::uint8_t> bytes)
{
    if (m_evp)
        EVP_DigestUpdate(m_evp->ctx, bytes.data(), bytes.size());
    else
        m_crc = libdeflate_crc32(m_crc, bytes.data(), bytes.size());
}

std::string Digest::HexResult()
{
    if (!m_evp) {
        // Most significant byte first, whatever the machine's byte order: 0xCBF43926 reads
        // "cbf43926".
        const unsigned char be[4] = {static_cast<unsigned char>(m_crc >> 24), static_cast<unsigned char>(m_crc >> 16),
                                     static_cast<unsigned char>(m_crc >> 8), static_cast<unsigned char>(m_crc)};
        return Hex(be, 4);
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalizing ends the EVP context's use, so call HexResult once and feed nothing afterwards.
    EVP_DigestFinal_ex(m_evp->ctx, out, &length);
    return Hex(out, length);
}

std::string HexDigest(DigestKind kind, std::span<const std::uint8_t> bytes)
{
    Digest digest(kind);
    digest.Update(bytes);
    return digest.HexResult();
}
