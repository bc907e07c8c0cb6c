#include "engine/checksums/sha256.h"

#include <openssl/evp.h>

#include <new>

CSha256::CSha256() : m_context(EVP_MD_CTX_new()) {
    if (m_context == nullptr || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        throw std::bad_alloc();
    }
}

CSha256::~CSha256() {
    EVP_MD_CTX_free(m_context);
}

void CSha256::Preload() {
    CSha256 first;
}

void CSha256::Update(const void* data, std::size_t size) {
    EVP_DigestUpdate(m_context, data, size);
}

CSha256::Digest CSha256::Final() {
    Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_context, digest.data(), &size);
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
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
