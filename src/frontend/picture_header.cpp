/*
 * Reads a picture's width and height from the first bytes of its file, decoding nothing.
 * pictureSize tells the format by its signature, reads PNG and GIF on the spot and hands WebP and
 * JPEG to their own readers. The byte helpers check no bounds, so each reader tests the length
 * before it reads. The size comes back as the file states it, even 0, and pictureTooLarge is the
 * one to judge it.
 */
#include "frontend/picture_header.h"

#include <cstdint>

namespace tob {

namespace {

using Pixels = long long;

// Through unsigned char, since a plain char may be signed and 0xff would then turn into a huge
// number.
unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned long big32(std::string_view b, size_t i) {
    return (static_cast<unsigned long>(byteAt(b, i)) << 24) | (byteAt(b, i + 1) << 16) | (byteAt(b, i + 2) << 8) |
           byteAt(b, i + 3);
}
unsigned big16(std::string_view b, size_t i) { return (byteAt(b, i) << 8) | byteAt(b, i + 1); }
unsigned little16(std::string_view b, size_t i) { return byteAt(b, i) | (byteAt(b, i + 1) << 8); }
unsigned long little24(std::string_view b, size_t i) {
    return byteAt(b, i) | (byteAt(b, i + 1) << 8) | (static_cast<unsigned long>(byteAt(b, i + 2)) << 16);
}

std::optional<PictureSize> cutShort(const char* kind, std::string* why) {
    if (why) *why = std::string("its ") + kind + " header is cut short";
    return std::nullopt;
}

std::optional<PictureSize> webp(std::string_view b, std::string* why) {
    // The longest of the three layouts below reads up to byte 29, so this one test covers them
    // all.
    if (b.size() < 30) return cutShort("WebP", why);
    const std::string_view chunk = b.substr(12, 4);
    // Each side is stored as one less than it is, in three bytes: 7f 02 00 is 639, so 640 pixels.
    if (chunk == "VP8X") return PictureSize{1 + Pixels(little24(b, 24)), 1 + Pixels(little24(b, 27))};
    if (chunk == "VP8L") {
        if (byteAt(b, 20) != 0x2f) return cutShort("WebP", why);
        const unsigned long bits = byteAt(b, 21) | (byteAt(b, 22) << 8) | (byteAt(b, 23) << 16) |
                                   (static_cast<unsigned long>(byteAt(b, 24)) << 24);
        // Both sides are packed as 14 bits each, again one less than they are, the width in the
        // low bits.
        return PictureSize{1 + Pixels(bits & 0x3fff), 1 + Pixels((bits >> 14) & 0x3fff)};
    }
    if (chunk == "VP8 ") {
        if (b.substr(23, 3) != "\x9d\x01\x2a") return cutShort("WebP", why);
        // The top two bits of each number are a scaling hint, not part of the size.
        return PictureSize{Pixels(little16(b, 26) & 0x3fff), Pixels(little16(b, 28) & 0x3fff)};
    }
    if (why) *why = "it is a WebP file of an unknown kind";
    return std::nullopt;
}

// Walks from marker to marker, starting after the two signature bytes, until a frame header gives
// the size.
std::optional<PictureSize> jpeg(std::string_view b, std::string* why) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (byteAt(b, i) != 0xff) return cutShort("JPEG", why);
        const unsigned marker = byteAt(b, i + 1);
        if (marker == 0xff) {  // fill
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd9)) {  // no length
            i += 2;
            continue;
        }
        const unsigned length = big16(b, i + 2);
        // These three lie in the range of the frame markers but carry no size.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // The loop promised only four bytes; the height and then the width end at i + 8.
            if (i + 9 > b.size()) break;
            return PictureSize{Pixels(big16(b, i + 7)), Pixels(big16(b, i + 5))};
        }
        if (length < 2) return cutShort("JPEG", why);
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by one at 20.
        i += 2 + length;
    }
    return cutShort("JPEG", why);
}

}  // namespace

std::optional<PictureSize> pictureSize(std::string_view b, std::string* why) {
    if (b.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
        // The length is tested first, as substr throws when it starts past the end.
        if (b.size() < 24 || b.substr(12, 4) != "IHDR") return cutShort("PNG", why);
        return PictureSize{Pixels(big32(b, 16)), Pixels(big32(b, 20))};
    }
    if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return webp(b, why);
    if (b.substr(0, 2) == "\xff\xd8") return jpeg(b, why);
    if (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a") {
        if (b.size() < 10) return cutShort("GIF", why);
        return PictureSize{Pixels(little16(b, 6)), Pixels(little16(b, 8))};
    }
    if (why) *why = "it is not a PNG, WebP, JPEG or GIF picture";
    return std::nullopt;
}

std::string pictureTooLarge(const PictureSize& s) {
    if (s.width < 1 || s.height < 1) return "it says it is " + std::to_string(s.width) + " x " +
                                            std::to_string(s.height) + " pixels";
    // The sides are tested before the product, so it cannot overflow. 8192 x 2048 is just allowed,
    // 8192 x 2049 is not.
    if (s.width > kMaxPictureSide || s.height > kMaxPictureSide || s.width * s.height > kMaxPicturePixels)
        return "it is " + std::to_string(s.width) + " x " + std::to_string(s.height) +
               " pixels, more than the game shows (at most " + std::to_string(kMaxPictureSide) + " a side and " +
               std::to_string(kMaxPicturePixels / 1000000) + " million pixels)";
    return {};
}

}  // namespace tob
