// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The checksums the panel shows, from libdeflate (CRC-32) and libcrypto.
enum class DigestKind { Crc32, Md5, Sha1, Sha256 };
constexpr int kDigestKindCount = 4;

const char* DigestName(DigestKind kind);
// The length of a digest's hex text.
int DigestHexLength(DigestKind kind);

// One digest over bytes given in pieces.
class Digest {
public:
    explicit Digest(DigestKind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    // The digest of everything given, in lower-case hex. Ends the digest.
    std::string HexResult();

private:
    std::uint32_t m_crc = 0;
    struct Evp;
    std::unique_ptr<Evp> m_evp;
};

// The digest of bytes in one go.
std::string HexDigest(DigestKind kind, std::span<const std::uint8_t> bytes);
