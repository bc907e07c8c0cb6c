#pragma once

#include <array>
#include <cstddef>

struct MD5state_st;

// MD5 through OpenSSL's libcrypto, fed in parts: the digest the PAR2 format names its packets,
// files and slices by.
class CMd5 {
public:
    using Digest = std::array<unsigned char, 16>;

    CMd5();
    ~CMd5();
    CMd5(const CMd5&) = delete;
    CMd5& operator=(const CMd5&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything fed so far; the object then starts afresh.
    Digest Final();

    static Digest Of(const void* data, std::size_t size);

private:
    MD5state_st* m_context;
};
