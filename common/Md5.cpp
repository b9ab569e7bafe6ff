/*
 * Computes MD5 digests incrementally. Md5Init sets the chaining words and a zero bit count.
 * Md5Update keeps a partial block in the context's buffer and hands only whole 64-byte blocks to
 * Transform. Md5Final pads, appends the bit length and writes the digest, then clears the context,
 * so each hash needs the sequence Init, any number of Updates, then Final once. GetFileMd5 streams
 * a file through one buffer shared by all its calls, and DigestText turns the 16 bytes into 32
 * lowercase hex digits.
 */
#include "common/Md5.h"

#include <cstring>

#include "common/Encoding.h"
#include "framework/File.h"

namespace {

// Every shift count used in this file lies between 4 and 23, so neither shift here is by 32 or by
// zero.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four auxiliary functions of RFC 1321 in equivalent forms that leave
// less work waiting for b, the word computed by the step before: F with one
// operation fewer, G as the sum of its two disjoint halves.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) + (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// The message word and the constant are added first, while b is still being computed.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    a += (x) + (t);                      \
    a += f(b, c, d);                     \
    a = RotateLeft(a, s) + b

// Processes whole 64-byte blocks.
void Transform(uint32_t state[4], const unsigned char* blocks, size_t count)
{
    // The working words stay in locals across all the blocks and are stored back only once, after
    // the loop.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, blocks += 64) {
        // The words are little-endian, as is the machine.
        uint32_t x[16];
        // Copying, rather than reading through a cast pointer, works for input at any alignment.
        std::memcpy(x, blocks, 64);
        // These copies are added back after the 64 steps.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // Each step updates a different word in turn (a, d, c, b) and passes the other three in
        // rotated order; round one takes the message words in order 0 to 15.
        MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7);
        MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12);
        MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17);
        MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22);
        MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7);
        MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12);
        MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17);
        MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22);
        MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7);
        MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12);
        MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17);
        MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22);
        MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7);
        MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12);
        MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17);
        MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22);

        // Round two takes word (1 + 5i) mod 16 at step i: 1, 6, 11, then 16 mod 16 = 0.
        MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562, 5);
        MD5_STEP(G, d, a, b, c, x[6], 0xc040b340, 9);
        MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51, 14);
        MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
        MD5_STEP(G, a, b, c, d, x[5], 0xd62f105d, 5);
        MD5_STEP(G, d, a, b, c, x[10], 0x02441453, 9);
        MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681, 14);
        MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
        MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6, 5);
        MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6, 9);
        MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87, 14);
        MD5_STEP(G, b, c, d, a, x[8], 0x455a14ed, 20);
        MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905, 5);
        MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8, 9);
        MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9, 14);
        MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

        // Round three takes word (5 + 3i) mod 16: 5, 8, 11, 14, then 17 mod 16 = 1.
        MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4);
        MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11);
        MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16);
        MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23);
        MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4);
        MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11);
        MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16);
        MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23);
        MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4);
        MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11);
        MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16);
        MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23);
        MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4);
        MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11);
        MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16);
        MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23);

        // Round four takes word 7i mod 16: 0, 7, 14, then 21 mod 16 = 5.
        MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6);
        MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10);
        MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15);
        MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21);
        MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6);
        MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10);
        MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15);
        MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21);
        MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6);
        MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
        MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15);
        MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21);
        MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6);
        MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10);
        MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
        MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21);

        // The additions wrap modulo 2^32, as unsigned arithmetic does.
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_STEP

// The high nibble comes first, so a byte 0xA5 becomes "a5"; the 33rd character stays zero as the
// terminator.
CString DigestText(const unsigned char digest[16])
{
    static const wchar_t kHex[] = L"0123456789abcdef";
    wchar_t text[33] = {};
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 15];
    }
    return CString(text);
}

// GetFileMd5's one read buffer: files are read in blocks of this size.
constexpr UINT kReadBlock = 204800;
unsigned char g_readBuffer[kReadBlock];

}  // namespace

void Md5Init(Md5Context* context)
{
    // The count is kept in bits, not bytes.
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void Md5Update(Md5Context* context, const void* bytes, size_t count)
{
    if (count == 0)
        return;
    const unsigned char* input = static_cast<const unsigned char*>(bytes);
    // This is the number of bytes already buffered: after 100 bytes count[0] is 800, 800 >> 3 =
    // 100, and 100 & 63 = 36.
    size_t buffered = (context->count[0] >> 3) & 63;

    // The sum is formed in 64 bits, so the carry reaches the high word and a byte count of 2^29 or
    // more keeps all its bits.
    uint64_t bits = (static_cast<uint64_t>(context->count[1]) << 32 | context->count[0]) + (uint64_t(count) << 3);
    context->count[0] = static_cast<uint32_t>(bits);
    context->count[1] = static_cast<uint32_t>(bits >> 32);

    // A partial block is completed first; if the input cannot complete it, the input is only
    // stored and Transform is not called.
    if (buffered > 0) {
        size_t take = 64 - buffered;
        if (count < take) {
            std::memcpy(context->buffer + buffered, input, count);
            return;
        }
        std::memcpy(context->buffer + buffered, input, take);
        Transform(context->state, context->buffer, 1);
        input += take;
        count -= take;
    }
    // For fewer than 64 bytes the block count is zero and Transform's loop does not run.
    Transform(context->state, input, count / 64);
    // The tail starts the next block: with 130 bytes, two blocks are hashed and the 2 bytes at
    // offset 128 are kept.
    std::memcpy(context->buffer, input + (count & ~size_t(63)), count & 63);
}

void Md5Final(Md5Context* context, unsigned char digest[16])
{
    // The length is taken before padding, because the padding's own Update calls raise the count.
    unsigned char length[8];
    for (int i = 0; i < 4; ++i) {
        length[i] = static_cast<unsigned char>(context->count[0] >> (8 * i));
        length[4 + i] = static_cast<unsigned char>(context->count[1] >> (8 * i));
    }
    // One 0x80 byte, then zeros up to 56 bytes into a block, then the length.
    static const unsigned char kPadding[64] = {0x80};
    size_t buffered = (context->count[0] >> 3) & 63;
    // The padding leaves 56 bytes in the block: with 20 buffered, 36 bytes are added; with 60, 60
    // are added (120 in all), ending 56 bytes into the next block; with 56, a whole 64 are added.
    Md5Update(context, kPadding, buffered < 56 ? 56 - buffered : 120 - buffered);
    Md5Update(context, length, 8);

    // Each chaining word is written low byte first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(context->state[i] >> (8 * j));
    // The cleared context needs Md5Init again before it can be reused.
    std::memset(context, 0, sizeof(*context));
}

CString GetFileMd5(const wchar_t* path)
{
    CFile file;
    // shareDenyNone does not refuse other processes any access while the file is read.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        return CString();
    Md5Context context;
    Md5Init(&context);
    // Read returns 0 at the end of the file and on failure alike; Failed tells the two apart.
    while (UINT read = file.Read(g_readBuffer, kReadBlock))
        Md5Update(&context, g_readBuffer, read);
    // A read that failed part way gives no digest at all rather than one of
    // the bytes read before the failure.
    bool failed = file.Failed();
    file.Close();
    unsigned char digest[16];
    // Final still runs after a failed read, which clears the context; the digest is then
    // discarded.
    Md5Final(&context, digest);
    // An empty file that reads without failure gives the digest of zero bytes, not empty text.
    return failed ? CString() : DigestText(digest);
}

CString GetUpdateFolderName()
{
    // The UTF-8 bytes are hashed without a terminator, so the name is the same on every run.
    std::string name = WideToUtf8(L"UpdateFolder_123456");
    Md5Context context;
    Md5Init(&context);
    Md5Update(&context, name.data(), name.size());
    unsigned char digest[16];
    Md5Final(&context, digest);
    return DigestText(digest);
}
