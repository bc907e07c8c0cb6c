#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct SHA256state_st;

// SHA-256 through OpenSSL's libcrypto, fed in parts.
class CSha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything fed so far; the object then starts afresh.
    Digest Final();

    // 64 lower-case hex digits, as sha256sum writes them.
    static std::string ToHex(const Digest& digest);
    // 64 hex digits in either case; nullopt for anything else.
    static std::optional<Digest> FromHex(std::string_view hex);

private:
    SHA256state_st* m_context;
};
