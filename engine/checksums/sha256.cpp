#include "engine/checksums/sha256.h"

// The digest's own calls, which set nothing up. EVP's set up a provider, a name map and the
// system's configuration at their first use: 0.8 ms of every run, and a crash where that
// first use is on a thread short of memory.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

CSha256::CSha256() : m_context(new SHA256_CTX) {
    SHA256_Init(m_context);
}

CSha256::~CSha256() {
    delete m_context;
}

void CSha256::Update(const void* data, std::size_t size) {
    SHA256_Update(m_context, data, size);
}

CSha256::Digest CSha256::Final() {
    Digest digest{};
    SHA256_Final(digest.data(), m_context);
    SHA256_Init(m_context);
    return digest;
}

std::string CSha256::ToHex(const Digest& digest) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::optional<CSha256::Digest> CSha256::FromHex(std::string_view hex) {
    Digest digest{};
    if (hex.size() != digest.size() * 2) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = value(hex[2 * i]);
        const int low = value(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
}
