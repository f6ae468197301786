// DirectX .x files: the lexers of the text and binary forms (the compressed forms are inflated first), a
// generic object tree, the templates the system uses read from that tree with every count and index
// checked, the flattening into one triangle mesh, and the binary writer. Leans on zlib and platform/text.
#include "platform/gfxx/xfile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "platform/text/text.h"

// ---- types ----
namespace {
// Both lexers reduce a file to these kinds. TK_OTHER stands for tokens with nothing for the tree,
// and TK_GUID drops the GUID's value. TK_TEMPLATE comes from the binary reader; the text reader
// returns the word "template" as a TK_NAME, so the parser has to test for both.
enum TokKind { TK_END, TK_NAME, TK_STRING, TK_NUMBER, TK_OBRACE, TK_CBRACE, TK_GUID, TK_TEMPLATE, TK_OTHER, TK_ERROR };

// The text is a view into the buffer given to the Lexer, not a copy, so that buffer has to outlive
// the token. TreeParser copies what it keeps into std::string.
struct Tok {
    TokKind kind;
    std::string_view text;   // names and strings, in the file's bytes
    // Set for TK_NUMBER and 0 otherwise. 32-bit integers and floats both fit a double exactly, so
    // one field serves both.
    double number;
};

// One data object of the file: its numbers and strings in order, its children (references to objects
// named elsewhere are children with `reference` set and only a name).
struct XNode {
    // Both stay as written in the file; the name is empty for an unnamed object. A reference has
    // an empty type, so the type comparisons in SceneBuilder pass over it.
    std::string type, name;
    bool reference = false;
    // Integers and floats are mixed in file order with no trace of separators or list boundaries.
    // A number's meaning comes from its position alone, which is why the readers below go through
    // Cursor.
    std::vector<double> numbers;
    std::vector<std::string> strings;
    // A vector of the type being defined, which the standard allows for std::vector since C++17.
    std::vector<XNode> children;
};

// Bounds the recursion of Body, and with it the stack a file can use. A top-level object's body is
// depth 1, so 64 nested levels pass and the 65th is refused.
constexpr int kMaxDepth = 64;
// 512 MiB, compared with the size a compressed file announces before anything is allocated for it.
constexpr size_t kMaxInflated = 512u << 20;

// Builds messages in a fixed buffer. vsnprintf cuts at 511 characters plus the terminator, so a
// long name out of the file shortens the message instead of overrunning the buffer.
std::string Format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// ---- lexers ----
class Lexer {
public:
    // Keeps the pointer without copying, so the data must stay put while the lexer is used.
    // `doubles` matters for binary float lists alone; the text reader ignores it.
    Lexer(const uint8_t* data, size_t size, bool binary, bool doubles)
        : p_(data), size_(size), binary_(binary), doubles_(doubles) {}

    // Tokens already looked at by Peek come out first, which keeps the file's order. Erasing from
    // the front is cheap because the parser peeks at most two ahead.
    Tok Next() {
        if (!queue_.empty()) {
            Tok t = std::move(queue_.front());
            queue_.erase(queue_.begin());
            return t;
        }
        return Read();
    }
    // Reads on until token n is queued (0 is the one Next would return). The reference points into
    // the queue, so a later Next, or a Peek that has to read further, invalidates it.
    const Tok& Peek(size_t n) {
        while (queue_.size() <= n) queue_.push_back(Read());
        return queue_[n];
    }
    // Empty until the first failure.
    const std::string& Error() const { return error_; }

private:
    const uint8_t* p_;
    size_t size_;
    // Stays at or below size_, so `size_ - pos_` cannot wrap. Each advance is preceded by a bounds
    // check.
    size_t pos_ = 0;
    bool binary_, doubles_;
    std::vector<Tok> queue_;
    std::string error_;
    // A binary list being handed out value by value.
    size_t listLeft_ = 0;
    // Meaningful while listLeft_ is not zero: picks float or integer decoding for the values still
    // to come.
    bool listFloat_ = false;

    // The first failure sticks. Its message is kept, the position jumps to the end and any open
    // list is dropped; with error_ set, both readers go on returning TK_ERROR.
    Tok Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        pos_ = size_;
        listLeft_ = 0;
        return Tok{TK_ERROR, {}, 0};
    }
    // Compares with the bytes left instead of adding n to pos_, so a huge length from the file
    // cannot overflow the sum.
    bool Has(size_t n) const { return n <= size_ - pos_; }
    // Little-endian, put together byte by byte, so neither the host's byte order nor alignment
    // matters: 10 27 00 00 gives 10000. The caller must have checked that four bytes are there.
    uint32_t U32() {
        uint32_t v = (uint32_t)p_[pos_] | (uint32_t)p_[pos_ + 1] << 8 | (uint32_t)p_[pos_ + 2] << 16 |
                     (uint32_t)p_[pos_ + 3] << 24;
        pos_ += 4;
        return v;
    }

    Tok Read() { return binary_ ? ReadBinary() : ReadText(); }

    // Returns one token per call. A list token is not returned itself: it sets listLeft_, and its
    // values then come out one at a time as TK_NUMBER, so the parser sees the same flat run of
    // numbers as from the text form.
    Tok ReadBinary() {
        if (!error_.empty()) return Tok{TK_ERROR, {}, 0};
        // No bounds check is needed for these values: the whole list was measured against the file
        // when its header was read.
        if (listLeft_) {
            --listLeft_;
            if (!listFloat_) return Tok{TK_NUMBER, {}, (double)U32()};
            if (doubles_) {
                // The two declarators are evaluated in order, so the low word is read first. For
                // 1.0 that gives lo = 0 and hi = 0x3FF00000.
                uint64_t lo = U32(), hi = U32();
                uint64_t u = lo | hi << 32;
                double d;
                std::memcpy(&d, &u, 8);
                return Tok{TK_NUMBER, {}, d};
            }
            uint32_t u = U32();
            float f;
            // Copying the bytes is the defined way to view an integer's bits as a float; a pointer
            // cast would break the aliasing rules.
            std::memcpy(&f, &u, 4);
            return Tok{TK_NUMBER, {}, (double)f};
        }
        // The end is a plain TK_END here, between tokens. An end inside a token is a failure.
        if (pos_ >= size_) return Tok{TK_END, {}, 0};
        if (!Has(2)) return Fail("a token cut off at the end of the file");
        uint16_t id = (uint16_t)(p_[pos_] | p_[pos_ + 1] << 8);
        pos_ += 2;
        switch (id) {
            case 1:
            case 2: {
                if (!Has(4)) return Fail("a name cut off at the end of the file");
                uint32_t n = U32();
                // Tested before the view is formed, so a token's text lies wholly inside the
                // buffer.
                if (!Has(n)) return Fail(Format("a name of %u bytes past the end of the file", n));
                Tok t{id == 1 ? TK_NAME : TK_STRING, std::string_view((const char*)p_ + pos_, n), 0};
                pos_ += n;
                return t;
            }
            case 3:
                if (!Has(4)) return Fail("an integer cut off at the end of the file");
                // Read as unsigned: FF FF FF FF gives 4294967295, not -1.
                return Tok{TK_NUMBER, {}, (double)U32()};
            case 5:
                if (!Has(16)) return Fail("a GUID cut off at the end of the file");
                // The 16 bytes are skipped unread; nothing later looks at a GUID.
                pos_ += 16;
                return Tok{TK_GUID, {}, 0};
            case 6:
            case 7: {
                if (!Has(4)) return Fail("a list cut off at the end of the file");
                uint32_t n = U32();
                size_t each = id == 6 ? 4 : (doubles_ ? 8 : 4);
                // Multiplied in 64 bits, since n can be close to 2^32 and n * 8 would wrap in 32.
                if ((uint64_t)n * each > size_ - pos_)
                    return Fail(Format("a list of %u values past the end of the file", n));
                listLeft_ = n;
                listFloat_ = id == 7;
                // With listLeft_ set, this call returns the list's first value; later reads return
                // the others.
                return Read();
            }
            case 10: return Tok{TK_OBRACE, {}, 0};
            case 11: return Tok{TK_CBRACE, {}, 0};
            case 31: return Tok{TK_TEMPLATE, {}, 0};
            default:
                // These tokens consist of the two id bytes alone. The 20 that Writer::String puts
                // after a string comes back through here.
                if ((id >= 12 && id <= 20) || (id >= 40 && id <= 52)) return Tok{TK_OTHER, {}, 0};
                // The offset counts from the start of the body, which follows the 16-byte header:
                // in an uncompressed file, add 16 to find the byte.
                return Fail(Format("unknown token %u at byte %zu", id, pos_ - 2));
        }
    }

    // Character classes of the text form: what ends a word, and what lies between tokens.
    enum : uint8_t { kEndsWord = 1, kBlank = 2 };
    // Worked out at compile time. Whatever is blank also ends a word, but not the reverse: braces,
    // quotes, '<', '#' and '/' end a word and must still be seen as the start of something.
    static constexpr std::array<uint8_t, 256> kClasses = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 0; c <= ' '; ++c) t[(size_t)c] = kEndsWord | kBlank;
        // Commas and semicolons count as white space, so "1;2;;3," reads as 1, 2, 3. The structure
        // of the data comes from the counts inside it, not from its punctuation.
        t[','] = t[';'] = kEndsWord | kBlank;
        for (char c : {'{', '}', '"', '<', '#', '/'}) t[(uint8_t)c] = kEndsWord;
        return t;
    }();
    // Takes uint8_t because the value indexes the table; a plain char may be negative for bytes
    // above 127, hence the casts at the callers.
    static bool Separator(uint8_t c) { return kClasses[c] & kEndsWord; }

    // Skips blanks and comments, then decides by the first character what follows. Once the cases
    // for punctuation are past, at least one character of a word is left at pos_.
    Tok ReadText() {
        if (!error_.empty()) return Tok{TK_ERROR, {}, 0};
        for (;;) {
            while (pos_ < size_ && (kClasses[p_[pos_]] & kBlank)) ++pos_;
            if (pos_ >= size_) return Tok{TK_END, {}, 0};
            uint8_t c = p_[pos_];
            // A comment runs up to the newline, which the next round skips as a blank. Looping
            // again lets several comments and blank lines follow each other. A single '/' falls
            // through to its own case below.
            if (c == '#' || (c == '/' && pos_ + 1 < size_ && p_[pos_ + 1] == '/')) {
                while (pos_ < size_ && p_[pos_] != '\n') ++pos_;
                continue;
            }
            break;
        }
        uint8_t c = p_[pos_];
        if (c == '{') return ++pos_, Tok{TK_OBRACE, {}, 0};
        if (c == '}') return ++pos_, Tok{TK_CBRACE, {}, 0};
        // There are no escapes: a backslash is kept as it is, and the string may run over several
        // lines. The view leaves out both quotes.
        if (c == '"') {
            size_t start = ++pos_;
            while (pos_ < size_ && p_[pos_] != '"') ++pos_;
            if (pos_ >= size_) return Fail("a string without its closing quote");
            Tok t{TK_STRING, std::string_view((const char*)p_ + start, pos_ - start), 0};
            ++pos_;
            return t;
        }
        if (c == '<') {
            while (pos_ < size_ && p_[pos_] != '>') ++pos_;
            if (pos_ >= size_) return Fail("a GUID without its closing '>'");
            ++pos_;
            return Tok{TK_GUID, {}, 0};
        }
        // A lone '/' has to be consumed here. It ends a word, so the word loop below would stop on
        // it at once and return an empty name without moving on, again and again.
        if (c == '/') return ++pos_, Tok{TK_OTHER, {}, 0};
        const char* word = (const char*)p_ + pos_;
        const char* limit = (const char*)p_ + size_;
        double d;
        // Only words that start like a decimal are tried as numbers, so "inf" or "nan" stay names.
        // A word such as "2ndArm" is tried, fails to convert as a whole, and ends up as a name
        // too.
        bool numeric = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
        if (numeric) {
            // Most words are short decimals: read in one pass when the number ends the word.
            const char* stop = ShortDecimal(word, limit, &d);
            // ShortDecimal may stop in the middle of a word, as after the 2 of "2ndArm". Its value
            // counts only if the word ends there as well.
            if (stop && (stop == limit || Separator((uint8_t)*stop))) {
                pos_ += (size_t)(stop - word);
                return Tok{TK_NUMBER, {}, d};
            }
        }
        while (pos_ < size_ && !Separator(p_[pos_])) ++pos_;
        const char* end = (const char*)p_ + pos_;
        if (numeric && Number(word, end, &d)) return Tok{TK_NUMBER, {}, d};
        return Tok{TK_NAME, std::string_view(word, (size_t)(end - word)), 0};
    }

    // The whole word as a number, read in place. Most words of a file are short decimals: a mantissa of up
    // to 15 digits scaled by a power of ten up to 1e22 is exact in a double on both sides, so one multiply
    // or divide gives the correctly rounded value, as strtod does. Longer ones go through from_chars, and
    // the forms it leaves (a plus sign, hexadecimal, values out of range) through strtod, so every word
    // reads as strtod would read it.
    static bool Number(const char* word, const char* end, double* out) {
        if (ShortDecimal(word, end, out) == end) return true;
        const char* at = word;
        // from_chars takes no plus sign, so it is stepped over, but just before a digit or a dot.
        // Otherwise "+-5" would pass as -5, which strtod refuses.
        if (*at == '+' && end - at > 1 && ((at[1] >= '0' && at[1] <= '9') || at[1] == '.')) ++at;
        std::from_chars_result r = std::from_chars(at, end, *out);
        // The whole word must have been used; a number with trailing letters is not accepted.
        if (r.ec == std::errc() && r.ptr == end) return true;
        // strtod needs a terminated string, and a word in the file's buffer has no terminator.
        std::string copy(word, end);
        char* stop = nullptr;
        *out = std::strtod(copy.c_str(), &stop);
        return stop && *stop == 0 && stop != copy.c_str();
    }

    // The decimal at `p` (before `end`): where it stops, or null when it is not a short one.
    static const char* ShortDecimal(const char* p, const char* end, double* out) {
        // 1e22 is the largest power of ten a double holds exactly, which sets the limit of 22 on
        // the scale below.
        static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // Needs at least one character at p; both callers pass a word that is not empty.
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        // Remembered after the sign and before the leading zeros, so that "0" still counts as
        // having a digit although its count of significant digits is 0.
        const char* first = p;
        while (p < end && *p == '0') ++p;   // leading zeros are no significant digits
        uint64_t mantissa = 0;
        int64_t digits = 0, scale = 0;   // wide: a run of digits may be as long as the file
        const char* run = p;
        // A long run of digits can wrap the mantissa. That is defined for unsigned types and does
        // no harm, as more than 15 digits are turned away below.
        for (; p < end && (unsigned)(*p - '0') < 10; ++p) mantissa = mantissa * 10 + (uint64_t)(*p - '0');
        digits = p - run;
        bool any = p != first;
        if (p < end && *p == '.') {
            ++p;
            const char* fraction = p;
            // With nothing significant before the point, zeros after it only move the scale.
            // "0.00025" skips three zeros (scale -3), reads 25 (scale -5) and gives 25 / 1e5.
            if (digits == 0)
                while (p < end && *p == '0') ++p;
            scale = -(p - fraction);
            run = p;
            for (; p < end && (unsigned)(*p - '0') < 10; ++p) mantissa = mantissa * 10 + (uint64_t)(*p - '0');
            digits += p - run;
            // Each digit read after the point lowers the scale by one: "12.50" has mantissa 1250
            // and scale -2, which gives 12.5.
            scale -= p - run;
            any = any || p != fraction;
        }
        // Up to 15 digits stay below 2^53, so the conversion of the mantissa to double is exact.
        if (digits > 15) return nullptr;
        // A sign or a point with no digit at all is not a number.
        if (!any) return nullptr;
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            bool down = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+')) ++p;
            if (p == end || *p < '0' || *p > '9') return nullptr;
            int e = 0;
            for (; p < end && *p >= '0' && *p <= '9'; ++p) {
                e = e * 10 + (*p - '0');
                // Keeps e from overflowing an int; an exponent this large is past the range
                // handled here anyway.
                if (e > 1000) return nullptr;
            }
            // The exponent adds to the scale from the fraction: "1.5e3" is mantissa 15 with scale
            // -1 + 3 = 2, so 1500.
            scale += down ? -e : e;
        }
        if (scale < -22 || scale > 22) return nullptr;
        double v = (double)mantissa;
        // Divides by a positive power instead of multiplying by a negative one: 1e-1 and its like
        // are not exact in a double and would add a second rounding.
        v = scale < 0 ? v / kPowers[-scale] : v * kPowers[scale];
        *out = negative ? -v : v;
        return p;
    }
};

// ---- object tree ----
class TreeParser {
public:
    explicit TreeParser(Lexer* lx) : lx_(lx) {}

    // Appends the objects found outside any other to `top`. On failure, those read before the
    // damage are still in it, and `error` says why.
    bool ParseFile(std::vector<XNode>* top, std::string* error) {
        for (;;) {
            Tok t = lx_->Next();
            if (t.kind == TK_END) return true;
            if (t.kind == TK_ERROR) return Fail(error);
            // In the text form "template" arrives as an ordinary name, and has to be caught before
            // the next case takes it for an object's type.
            if (t.kind == TK_TEMPLATE || (t.kind == TK_NAME && t.text == "template")) {
                if (!SkipTemplate()) return Fail(error);
                continue;
            }
            if (t.kind == TK_NAME) {
                XNode node;
                if (!ObjectAfterType(std::string(t.text), &node, 0)) return Fail(error);
                top->push_back(std::move(node));
                continue;
            }
            if (t.kind == TK_CBRACE) {
                why_ = "a '}' without its '{'";
                return Fail(error);
            }
            // Stray separators and numbers outside any object are ignored, as readers of the format do.
        }
    }

private:
    Lexer* lx_;
    std::string why_;
    std::vector<double> numbers_;   // of the open nodes, innermost last

    // The lexer's message goes first: once it has failed, the parser sees its error token as an
    // early end, and its own "cut off" text would hide the real cause.
    bool Fail(std::string* error) {
        *error = !lx_->Error().empty() ? lx_->Error() : why_;
        if (error->empty()) *error = "damaged file";
        return false;
    }

    // Reads past a template's definition by counting braces. The definitions are not used, as the
    // layouts this reader knows are fixed in the functions that go through Cursor.
    bool SkipTemplate() {
        int depth = 0;
        for (;;) {
            Tok t = lx_->Next();
            if (t.kind == TK_END || t.kind == TK_ERROR) {
                why_ = "a template cut off at the end of the file";
                return false;
            }
            if (t.kind == TK_OBRACE) ++depth;
            if (t.kind == TK_CBRACE && --depth <= 0) return true;
        }
    }

    // After the type name: an optional object name, '{', the body.
    bool ObjectAfterType(std::string type, XNode* node, int depth) {
        node->type = std::move(type);
        Tok t = lx_->Next();
        // One name before the brace is the object's own: "Frame Arm {" gives type Frame and name
        // Arm, while "Frame {" leaves the name empty.
        if (t.kind == TK_NAME) {
            node->name = std::string(t.text);
            t = lx_->Next();
        }
        if (t.kind != TK_OBRACE) {
            why_ = Format("object %s has no '{'", node->type.c_str());
            return false;
        }
        // The depth grows here, once per opened brace of an object, and Body checks it.
        return Body(node, depth + 1);
    }

    // The numbers above `base` are the node's: they join its list. Parents hand theirs over before a
    // child opens, so a node's numbers usually lie alone on the stack and the list is taken whole,
    // without a copy.
    void NumbersTake(XNode* node, size_t base) {
        if (numbers_.size() == base) return;
        // The swap hands over the whole buffer. It must not happen when the node already has
        // numbers, as they would be lost to the stack.
        if (base == 0 && node->numbers.empty()) {
            node->numbers.swap(numbers_);
            numbers_.clear();
            return;
        }
        // Data that goes on after a child lands behind what the node already has, so its numbers
        // keep the file's order.
        node->numbers.insert(node->numbers.end(), numbers_.begin() + (std::ptrdiff_t)base, numbers_.end());
        numbers_.resize(base);
    }

    // Reads up to the matching '}' and calls itself through ObjectAfterType for each child. It
    // returns false with why_ set on damage, and the callers pass that straight up.
    bool Body(XNode* node, int depth) {
        if (depth > kMaxDepth) {
            why_ = "objects nested too deeply";
            return false;
        }
        // The node's numbers gather on one stack above those of its parents, and go to the node when a
        // child opens and at its end (see NumbersTake).
        const size_t base = numbers_.size();
        for (;;) {
            Tok t = lx_->Next();
            switch (t.kind) {
                case TK_END:
                case TK_ERROR:
                    why_ = Format("object %s cut off at the end of the file", node->type.c_str());
                    return false;
                case TK_CBRACE: NumbersTake(node, base); return true;
                case TK_NUMBER: numbers_.push_back(t.number); break;
                // Strings and numbers go to separate lists, so their order relative to each other
                // is not kept.
                case TK_STRING: node->strings.emplace_back(t.text); break;
                case TK_OBRACE: {
                    // A reference: { name } (with an optional GUID).
                    XNode ref;
                    ref.reference = true;
                    for (;;) {
                        Tok r = lx_->Next();
                        if (r.kind == TK_CBRACE) break;
                        // The first name is taken; a second one falls into the next branch and
                        // makes the reference damaged.
                        if (r.kind == TK_NAME && ref.name.empty()) ref.name = std::string(r.text);
                        else if (r.kind != TK_GUID && r.kind != TK_OTHER) {
                            why_ = Format("a damaged reference in object %s", node->type.c_str());
                            return false;
                        }
                    }
                    node->children.push_back(std::move(ref));
                    break;
                }
                // A word inside a body opens a child if '{' follows directly or after one more
                // name, so up to two tokens must be seen before anything is consumed. t.text
                // points into the file's buffer, not the queue, and stays valid while peeking.
                case TK_NAME: {
                    const Tok& a = lx_->Peek(0);
                    bool child = a.kind == TK_OBRACE || (a.kind == TK_NAME && lx_->Peek(1).kind == TK_OBRACE);
                    if (!child) break;   // a bare word among the data: not part of any template we read
                    // Must come before the child is read: it leaves the stack at this node's base,
                    // so the child's numbers do not mix with the parent's.
                    NumbersTake(node, base);
                    XNode c;
                    if (!ObjectAfterType(std::string(t.text), &c, depth)) return false;
                    node->children.push_back(std::move(c));
                    break;
                }
                // GUIDs and tokens without data are passed over inside a body.
                default: break;
            }
        }
    }
};

// ---- MSZIP ----
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out, std::string* error) {
    // After the 16-byte header: uint32 size of the whole uncompressed file (header included), then blocks
    // of uint16 uncompressed size, uint16 compressed size, "CK" and a deflate stream that may refer back
    // to the previous block's output.
    if (size < 20) return *error = "compressed file cut off before its size", false;
    size_t pos = 16;
    uint32_t total = (uint32_t)data[pos] | (uint32_t)data[pos + 1] << 8 | (uint32_t)data[pos + 2] << 16 |
                     (uint32_t)data[pos + 3] << 24;
    pos += 4;
    if (total < 16 || total - 16 > kMaxInflated)
        return *error = Format("compressed file gives a bad size %u", total), false;
    // The announced size includes the 16-byte header, which is not compressed: a total of 1040
    // means 1024 bytes to produce.
    size_t want = total - 16;
    // Deflate packs at most about 1032 bytes into one: a larger claim is a damaged (or hostile) header.
    if (want > (size - 20) * 1032 + 65536)
        return *error = Format("compressed file claims %u bytes from %zu", total, size), false;
    out->clear();
    z_stream zs;
    // Zeroed allocator fields make zlib use its own default allocation.
    std::memset(&zs, 0, sizeof zs);
    // Negative window bits select raw deflate, without the zlib header and checksum, with a window
    // of 2^15 = 32768 bytes.
    if (inflateInit2(&zs, -15) != Z_OK) return *error = "cannot start inflate", false;
    bool ok = true;
    // Ends when the announced size is reached; bytes after the last block needed are not looked
    // at.
    while (out->size() < want) {
        if (size - pos < 4) {
            *error = "compressed file cut off before a block";
            ok = false;
            break;
        }
        size_t raw = data[pos] | data[pos + 1] << 8;
        size_t packed = data[pos + 2] | data[pos + 3] << 8;
        pos += 4;
        // The packed size counts the two mark bytes. The order of the tests matters: only after
        // the first two is it certain that data[pos] and data[pos + 1] exist.
        if (packed < 2 || packed > size - pos || data[pos] != 'C' || data[pos + 1] != 'K') {
            *error = packed > size - pos ? "compressed block past the end of the file" : "compressed block without its CK mark";
            ok = false;
            break;
        }
        // Each accepted block adds at least one byte and stays within the announced size, so the
        // output ends at exactly `want`.
        if (raw == 0 || raw > want - out->size()) {
            *error = "compressed block larger than the file's size";
            ok = false;
            break;
        }
        // Each block is a deflate stream of its own. The reset also forgets the window, so the
        // previous output has to be supplied again as a dictionary, after the reset and before
        // inflating.
        inflateReset(&zs);
        size_t have = out->size();
        if (have) {
            // The window reaches back 32768 bytes at most, so no more of the output is needed:
            // with 40000 bytes so far, the dictionary starts at 7232.
            size_t dict = have < 32768 ? have : 32768;
            inflateSetDictionary(&zs, out->data() + have - dict, (uInt)dict);
        }
        // May move the buffer, so next_out is taken afterwards. zlib has copied the dictionary
        // into its own window by then.
        out->resize(have + raw);
        zs.next_in = const_cast<Bytef*>(data + pos + 2);
        zs.avail_in = (uInt)(packed - 2);
        zs.next_out = out->data() + have;
        zs.avail_out = (uInt)raw;
        // The whole input and all the room for output are given at once, so one call with Z_FINISH
        // is enough.
        int rc = inflate(&zs, Z_FINISH);
        // When the output is full before the end mark has been read, zlib reports Z_BUF_ERROR.
        // That is accepted, provided the block produced all its `raw` bytes.
        if ((rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) || zs.avail_out != 0) {
            *error = "compressed block does not inflate to its size";
            ok = false;
            break;
        }
        pos += packed;
    }
    // The failures inside the loop use break instead of return so that they pass through here and
    // free zlib's state.
    inflateEnd(&zs);
    return ok;
}

// ---- templates ----
// Reads numbers of a node by position; every read is checked against the numbers there are.
struct Cursor {
    // Held by reference, as are the numbers read from it, so the node must outlive the cursor.
    const XNode& node;
    size_t at = 0;
    std::string* error;
    // Sticky: after one failure, later reads fail as well and leave the first message in place.
    bool failed = false;

    // Checks without consuming. `at` does not pass the end of the numbers, so the subtraction
    // cannot wrap however large n is.
    bool Need(size_t n, const char* what) {
        if (failed) return false;
        if (n > node.numbers.size() - at) {
            *error = Format("%s \"%s\": %s past the end of its data", node.type.c_str(), node.name.c_str(), what);
            failed = true;
            return false;
        }
        return true;
    }
    // A count or index: a whole number from 0 below `limit`.
    bool Index(uint32_t* out, uint64_t limit, const char* what) {
        if (!Need(1, what)) return false;
        // The number is consumed before it is judged, so after a range failure the offending value
        // is at `at - 1`; SkinWeights uses that for its message.
        double d = node.numbers[at++];
        // `!(d >= 0)` also catches NaN. The limit is tested before the cast, which therefore stays
        // in range, and the last test refuses fractions: 2.5 becomes 2, which differs. A limit of
        // 0 refuses any value.
        if (!(d >= 0) || d >= (double)limit || (double)(uint64_t)d != d) {
            *error = Format("%s \"%s\": %s %.0f out of range", node.type.c_str(), node.name.c_str(), what, d);
            failed = true;
            return false;
        }
        *out = (uint32_t)d;
        return true;
    }
    // All n or none: a shortfall leaves `out` as it was.
    bool Floats(float* out, size_t n, const char* what) {
        if (!Need(n, what)) return false;
        for (size_t i = 0; i < n; ++i) out[i] = (float)node.numbers[at++];
        return true;
    }
    bool FloatsTo(std::vector<float>* out, size_t n, const char* what) {
        // Checked before the resize, so a false count in the file does not cause a large
        // allocation.
        if (!Need(n, what)) return false;
        out->resize(n);
        return Floats(out->data(), n, what);
    }
    size_t Left() const { return node.numbers.size() - at; }
};

// Counts must be below 67108864. The products taken from them, five numbers per colour at most,
// then stay far from overflowing.
const uint64_t kCountLimit = 1u << 26;

// Reads eleven numbers in fixed order: four diffuse, one power, three specular, three emissive.
// XFile_WriteBinary writes the same order, so the two have to change together.
bool MaterialRead(const XNode& n, XFileMaterial* m, std::string* error) {
    Cursor c{n, 0, error};
    m->name = n.name;
    if (!c.Floats(m->diffuse, 4, "diffuse") || !c.Floats(&m->power, 1, "power") ||
        !c.Floats(m->specular, 3, "specular") || !c.Floats(m->emissive, 3, "emissive"))
        return false;
    m->texture.clear();
    for (const XNode& ch : n.children)
        if (ch.type == "TextureFilename" || ch.type == "TextureFileName") {
            // The name is a string, not a number. If there are several such children, the last
            // one's name is kept.
            if (ch.strings.empty()) return *error = "TextureFilename without a name", false;
            m->texture = ch.strings[0];
        }
    return true;
}

// Turns the object tree into an XFileScene. Objects of unknown type are passed over; a known one
// with damaged data stops the build, and what was added before stays until XFile_Parse clears the
// scene.
class SceneBuilder {
public:
    SceneBuilder(XFileScene* s, std::string* e) : scene_(s), error_(e) {}

    bool Top(const std::vector<XNode>& top) {
        // Materials are gathered in a pass of their own, so a mesh can refer to one that stands
        // later in the file.
        for (const XNode& n : top)
            if (n.type == "Material") {
                XFileMaterial m;
                if (!MaterialRead(n, &m, error_)) return false;
                globalMaterials_.push_back(m);
            }
        for (const XNode& n : top) {
            // -1 means no parent frame.
            if (n.type == "Frame" && !Frame(n, -1)) return false;
            if (n.type == "Mesh" && !Mesh(n, -1)) return false;
            if (n.type == "AnimationSet" && !AnimationSet(n)) return false;
            if (n.type == "AnimTicksPerSecond" && !n.numbers.empty()) scene_->ticksPerSecond = (int)n.numbers[0];
        }
        return true;
    }

private:
    XFileScene* scene_;
    std::string* error_;
    // The top-level materials, looked up by name when a mesh's material list holds a reference.
    std::vector<XFileMaterial> globalMaterials_;

    // Adds the frame, then its child frames and meshes, going down the tree. Parents therefore
    // stand before their children in scene_->frames.
    bool Frame(const XNode& n, int parent) {
        XFileFrame f;
        f.name = n.name;
        f.parent = parent;
        // A frame without a FrameTransformMatrix keeps the identity.
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(f.matrix, kIdentity, sizeof f.matrix);
        for (const XNode& ch : n.children)
            if (ch.type == "FrameTransformMatrix") {
                Cursor c{ch, 0, error_};
                if (!c.Floats(f.matrix, 16, "matrix")) return false;
            }
        // The children get an index, not a pointer, because adding frames below may move the
        // vector.
        int index = (int)scene_->frames.size();
        scene_->frames.push_back(f);
        for (const XNode& ch : n.children) {
            if (ch.type == "Frame" && !Frame(ch, index)) return false;
            if (ch.type == "Mesh" && !Mesh(ch, index)) return false;
        }
        return true;
    }

    // Reads vertices and faces first, then the children, whose counts and indices are checked
    // against them. The mesh joins the scene only once everything has passed.
    bool Mesh(const XNode& n, int frame) {
        XFileMesh m{};
        m.name = n.name;
        m.frame = frame;
        Cursor c{n, 0, error_};
        uint32_t nv = 0, nf = 0;
        if (!c.Index(&nv, kCountLimit, "vertex count") || !c.FloatsTo(&m.positions, (size_t)nv * 3, "positions") ||
            !c.Index(&nf, kCountLimit, "face count"))
            return false;
        // Each face takes at least one number, so a larger count cannot be true and is refused
        // before the resize.
        if (nf > c.Left()) return *error_ = Format("Mesh \"%s\": %u faces past the end of its data", n.name.c_str(), nf), false;
        m.faceSizes.resize(nf);
        // A first guess of four corners a face, capped by the numbers there are.
        m.faceIndices.reserve(std::min(c.Left(), (size_t)nf * 4));
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t k = 0;
            // Keeps k to what the data could hold; a face that still runs short fails in the
            // corner loop.
            if (!c.Index(&k, c.Left() + 1, "face size")) return false;
            // The triangle fan in XFile_MeshBuild needs three corners to give a triangle.
            if (k < 3) return *error_ = Format("Mesh \"%s\": face %u has %u corners", n.name.c_str(), f, k), false;
            m.faceSizes[f] = k;
            for (uint32_t i = 0; i < k; ++i) {
                uint32_t v = 0;
                // Corners below nv are what makes `positions[v * 3]` a valid access later.
                if (!c.Index(&v, nv, "face corner")) return false;
                m.faceIndices.push_back(v);
            }
        }
        for (const XNode& ch : n.children) {
            if (ch.type == "MeshNormals" && !Normals(ch, &m)) return false;
            if (ch.type == "MeshTextureCoords" && !TextureCoords(ch, &m, nv)) return false;
            if (ch.type == "MeshVertexColors" && !VertexColours(ch, &m, nv)) return false;
            if (ch.type == "MeshMaterialList" && !MaterialList(ch, &m, nf)) return false;
            if (ch.type == "XSkinMeshHeader") {
                Cursor h{ch, 0, error_};
                uint32_t a = 0, b = 0, bones = 0;
                if (!h.Index(&a, 65536, "weights per vertex") || !h.Index(&b, 65536, "weights per face") ||
                    !h.Index(&bones, 65536, "bone count"))
                    return false;
                m.maxWeightsPerVertex = (int)a;
                m.maxWeightsPerFace = (int)b;
                m.boneCount = (int)bones;
            }
            if (ch.type == "SkinWeights" && !SkinWeights(ch, &m, nv)) return false;
        }
        scene_->meshes.push_back(std::move(m));
        return true;
    }

    // Normals have their own index list, with faces of the same sizes in the same order as the
    // mesh's. That match lets XFile_MeshBuild walk both lists with one corner counter.
    bool Normals(const XNode& n, XFileMesh* m) {
        Cursor c{n, 0, error_};
        uint32_t nn = 0, nf = 0;
        if (!c.Index(&nn, kCountLimit, "normal count") || !c.FloatsTo(&m->normals, (size_t)nn * 3, "normals") ||
            !c.Index(&nf, kCountLimit, "face count"))
            return false;
        if (nf != m->faceSizes.size())
            return *error_ = Format("MeshNormals of \"%s\": %u faces for a mesh of %zu", m->name.c_str(), nf, m->faceSizes.size()), false;
        // A second MeshNormals block replaces the first instead of adding to it.
        m->normalIndices.clear();
        m->normalIndices.reserve(m->faceIndices.size());
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t k = 0;
            if (!c.Index(&k, 1u << 20, "face size")) return false;
            if (k != m->faceSizes[f])
                return *error_ = Format("MeshNormals of \"%s\": face %u has %u corners, not %u", m->name.c_str(), f, k, m->faceSizes[f]), false;
            for (uint32_t i = 0; i < k; ++i) {
                uint32_t v = 0;
                if (!c.Index(&v, nn, "normal index")) return false;
                m->normalIndices.push_back(v);
            }
        }
        return true;
    }

    // One u, v pair per vertex, shared by all faces that use it: 24 vertices need a count of 24
    // and 48 numbers.
    bool TextureCoords(const XNode& n, XFileMesh* m, uint32_t nv) {
        Cursor c{n, 0, error_};
        uint32_t count = 0;
        if (!c.Index(&count, kCountLimit, "coordinate count")) return false;
        if (count != nv)
            return *error_ = Format("MeshTextureCoords of \"%s\": %u coordinates for %u vertices", m->name.c_str(), count, nv), false;
        return c.FloatsTo(&m->uvs, (size_t)count * 2, "coordinates");
    }

    bool VertexColours(const XNode& n, XFileMesh* m, uint32_t nv) {
        Cursor c{n, 0, error_};
        uint32_t count = 0;
        if (!c.Index(&count, kCountLimit, "colour count")) return false;
        // Each entry has five numbers, the vertex's index and four colour components. Checked
        // before the colour array is allocated.
        if (!c.Need((size_t)count * 5, "colours")) return false;
        // Vertices the list leaves out stay at 1 in all four components. One named twice takes its
        // last colour.
        m->colours.assign((size_t)nv * 4, 1.0f);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v = 0;
            if (!c.Index(&v, nv, "coloured vertex") || !c.Floats(&m->colours[(size_t)v * 4], 4, "colour")) return false;
        }
        return true;
    }

    // The numbers are a material count, a face count and one material index per face. The
    // materials themselves are children, written out or referred to by name, and an index counts
    // them in that order.
    bool MaterialList(const XNode& n, XFileMesh* m, uint32_t nf) {
        Cursor c{n, 0, error_};
        uint32_t nm = 0, ni = 0;
        if (!c.Index(&nm, 1u << 16, "material count") || !c.Index(&ni, kCountLimit, "face index count")) return false;
        for (const XNode& ch : n.children) {
            if (ch.type == "Material") {
                XFileMaterial mat;
                if (!MaterialRead(ch, &mat, error_)) return false;
                m->materials.push_back(mat);
            } else if (ch.reference) {
                const XFileMaterial* found = nullptr;
                for (const XFileMaterial& g : globalMaterials_)
                    if (g.name == ch.name) found = &g;
                if (!found)
                    return *error_ = Format("MeshMaterialList of \"%s\": no material named \"%s\"", m->name.c_str(), ch.name.c_str()), false;
                m->materials.push_back(*found);
            }
        }
        // More materials than announced are cut to the count; fewer are an error, since an index
        // could then point past them.
        if (m->materials.size() > nm) m->materials.resize(nm);
        if (m->materials.size() < nm)
            return *error_ = Format("MeshMaterialList of \"%s\": %zu materials of %u", m->name.c_str(), m->materials.size(), nm), false;
        m->faceMaterials.clear();
        // With no materials faceMaterials stays empty, and XFile_MeshBuild uses material 0, a
        // white one it adds itself.
        if (nm == 0) return true;
        m->faceMaterials.reserve(nf);
        // A shorter list repeats its last entry for the remaining faces.
        uint32_t last = 0;
        for (uint32_t f = 0; f < nf; ++f) {
            // For five faces and the list 0, 1 the result is 0, 1, 1, 1, 1. With an empty list all
            // faces get 0, and entries beyond the number of faces are left unread.
            if (f < ni && !c.Index(&last, nm, "face material")) return false;
            m->faceMaterials.push_back(last);
        }
        return true;
    }

    bool SkinWeights(const XNode& n, XFileMesh* m, uint32_t nv) {
        XFileSkinWeights s;
        if (n.strings.empty()) return *error_ = Format("SkinWeights of \"%s\" without a bone name", m->name.c_str()), false;
        s.bone = n.strings[0];
        Cursor c{n, 0, error_};
        uint32_t count = 0;
        // The layout is the count, that many vertex indices, that many weights and a 4x4 matrix:
        // three weights need 3 * 2 + 16 = 22 further numbers.
        if (!c.Index(&count, kCountLimit, "weight count") || !c.Need((size_t)count * 2 + 16, "weights")) return false;
        s.vertices.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Replaces the cursor's message with one that names the mesh and bone; `c.at - 1` is
            // the number just refused.
            if (!c.Index(&s.vertices[i], nv, "skinned vertex"))
                return *error_ = Format("SkinWeights of \"%s\" for \"%s\": weight %u names vertex %.0f of %u", m->name.c_str(),
                                        s.bone.c_str(), i, n.numbers[c.at - 1], nv),
                       false;
        }
        if (!c.FloatsTo(&s.weights, count, "weights") || !c.Floats(s.offset, 16, "offset matrix")) return false;
        m->skins.push_back(std::move(s));
        return true;
    }

    bool AnimationSet(const XNode& n) {
        XFileAnimationSet set;
        set.name = n.name;
        for (const XNode& a : n.children) {
            if (a.type != "Animation") continue;
            XFileAnimation anim;
            for (const XNode& k : a.children) {
                // The frame an animation moves is given by a reference, { name }. The name is not
                // checked against the frames here.
                if (k.reference) anim.frame = k.name;
                if (k.type != "AnimationKey") continue;
                Cursor c{k, 0, error_};
                XFileAnimationKey key;
                uint32_t type = 0, count = 0;
                if (!c.Index(&type, 5, "key type") || !c.Index(&count, kCountLimit, "key count")) return false;
                // Each key takes at least a time and a size, so a larger count is refused before
                // the loop.
                if ((uint64_t)count * 2 > c.Left()) return *error_ = Format("AnimationKey: %u keys past the end of its data", count), false;
                key.type = (int)type;
                // Type 0 has four values a key, type 4 has sixteen and types 1 to 3 have three.
                // The file repeats this size in each key, and the loop insists that it agrees.
                key.valuesPerKey = type == 0 ? 4 : type == 4 ? 16 : 3;
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t time = 0, values = 0;
                    if (!c.Index(&time, 0xffffffffu, "key time") || !c.Index(&values, 17, "key size")) return false;
                    if ((int)values != key.valuesPerKey)
                        return *error_ = Format("AnimationKey: key %u has %u values, not %d", i, values, key.valuesPerKey), false;
                    key.times.push_back(time);
                    // All keys' values lie in one flat array; key i starts at i * valuesPerKey.
                    size_t at = key.values.size();
                    key.values.resize(at + values);
                    if (!c.Floats(&key.values[at], values, "key values")) return false;
                }
                anim.keys.push_back(std::move(key));
            }
            set.animations.push_back(std::move(anim));
        }
        scene_->animationSets.push_back(std::move(set));
        return true;
    }
};

// ---- writer ----
struct Writer {
    std::vector<uint8_t>* out;
    // Low byte first, the order in which Lexer reads tokens.
    void U16(uint16_t v) { out->push_back((uint8_t)v), out->push_back((uint8_t)(v >> 8)); }
    void U32(uint32_t v) { U16((uint16_t)v), U16((uint16_t)(v >> 16)); }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    // Token 1, the length and the bytes without a terminator, as ReadBinary expects.
    void Name(const std::string& s) {
        U16(1), U32((uint32_t)s.size());
        out->insert(out->end(), s.begin(), s.end());
    }
    void String(const std::string& s) {
        U16(2), U32((uint32_t)s.size());
        out->insert(out->end(), s.begin(), s.end());
        U16(20);   // the terminating ';'
    }
    // An empty name is left out altogether. Each Open needs a matching Close, as nesting is
    // expressed by the braces alone.
    void Open(const char* type, const std::string& name = {}) {
        Name(type);
        if (!name.empty()) Name(name);
        U16(10);
    }
    void Close() { U16(11); }
    // One list token, the count, then the values. The lexer gives the values out singly, so it
    // does not matter to this reader how the data is split into lists.
    void Ints(const std::vector<uint32_t>& v) {
        U16(6), U32((uint32_t)v.size());
        for (uint32_t x : v) U32(x);
    }
    void Floats(const float* v, size_t n) {
        U16(7), U32((uint32_t)n);
        for (size_t i = 0; i < n; ++i) F32(v[i]);
    }
};

// Row vector times matrix. A w of 1 applies the translation in m[12] to m[14], for points; 0
// leaves it out, for directions. `in` and `out` must not overlap, since out[0] is written before
// in[0] is read again.
void Transform(const float* m, const float* in, float w, float* out) {
    for (int c = 0; c < 3; ++c) out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + w * m[12 + c];
}

// Gives a x b, with a applied first. The result is built in r, so `out` may be one of the inputs,
// as it is in XFile_MeshBuild.
void Multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

uint8_t Unit(float f) {
    // Written this way round so that NaN gives 0, like negative values. In between the value is
    // rounded: 0.5 gives 127.5 and so 128.
    if (!(f > 0)) return 0;
    if (f >= 1) return 255;
    return (uint8_t)std::lround(f * 255.0f);
}
}  // namespace

// ---- public functions ----
bool XFile_Parse(const uint8_t* data, size_t size, XFileScene* scene, std::string* error) {
    *scene = XFileScene();
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return *error = "not a DirectX .x file", false;
    // The header's fields are four characters without a terminator, so their length is passed. The
    // plain formats include a trailing space, "txt " and "bin ".
    std::string format((const char*)data + 8, 4), floats((const char*)data + 12, 4);
    if (floats != "0032" && floats != "0064") return *error = Format("unknown float size \"%s\"", floats.c_str()), false;
    bool doubles = floats == "0064";
    std::vector<uint8_t> inflated;
    const uint8_t* body = data + 16;
    size_t bodySize = size - 16;
    bool binary;
    if (format == "txt " || format == "bin ") {
        binary = format == "bin ";
    } else if (format == "tzip" || format == "bzip") {
        // Inflate gets the whole file, as it skips the header itself. Its output starts with the
        // body.
        if (!Inflate(data, size, &inflated, error)) return false;
        // The lexer and its tokens point into `inflated`, which is declared outside this block so
        // that it lasts through the parse.
        body = inflated.data();
        bodySize = inflated.size();
        binary = format == "bzip";
    } else {
        return *error = Format("unknown format \"%s\"", format.c_str()), false;
    }
    Lexer lx(body, bodySize, binary, doubles);
    TreeParser tp(&lx);
    std::vector<XNode> top;
    if (!tp.ParseFile(&top, error)) return false;
    SceneBuilder sb(scene, error);
    // The tree is complete before the scene is touched. If building fails halfway, the reset gives
    // the caller an empty scene instead of part of one.
    if (!sb.Top(top)) {
        *scene = XFileScene();
        return false;
    }
    return true;
}

bool XFile_Load(const char* path, XFileScene* scene, std::string* error) {
    FILE* f = path ? Text_FileOpen(path, "rb") : nullptr;
    if (!f) return *error = Format("cannot open \"%s\"", path ? path : ""), false;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    // Has to be asked before fclose, after which the stream may no longer be used. fread returns 0
    // for an error as well as for the end.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) return *error = Format("cannot read \"%s\"", path), false;
    std::string why;
    // The reason goes to a string of its own so that the path can be put in front of it.
    if (!XFile_Parse(bytes.data(), bytes.size(), scene, &why)) {
        *error = Format("\"%s\": ", path) + why;
        return false;
    }
    return true;
}

// Flattens all meshes into one vertex, index and attribute list, with the frames' matrices
// applied. A failure can leave `out` partly filled.
bool XFile_MeshBuild(const XFileScene& scene, XFileMeshData* out, std::string* error) {
    *out = XFileMeshData();
    if (scene.meshes.empty()) return *error = "the file holds no mesh", false;
    for (const XFileMesh& m : scene.meshes) {
        // The frame chain's matrix: local first, then each parent (row vectors).
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The scene may have been filled by other code, with parents that form a loop; the guard
        // ends the walk after 4096 steps.
        int guard = 0;
        for (int f = m.frame; f >= 0 && f < (int)scene.frames.size() && guard < 4096; f = scene.frames[(size_t)f].parent, ++guard)
            Multiply(world, scene.frames[(size_t)f].matrix, world);
        // Face materials count from 0 within their own mesh, so they are shifted by what is
        // already there: after a mesh with two materials, material 1 of the next becomes 3.
        uint32_t materialBase = (uint32_t)out->materials.size();
        // Gives a mesh without materials one entry for its faces' attribute 0 to refer to.
        if (m.materials.empty()) {
            XFileMaterial white{};
            for (float& d : white.diffuse) d = 1.0f;
            out->materials.push_back(white);
        } else {
            out->materials.insert(out->materials.end(), m.materials.begin(), m.materials.end());
        }
        size_t nv = m.positions.size() / 3;
        // Normals are used only when there is an index for each corner, because both lists are
        // read with the same counter.
        bool hasNormals = !m.normals.empty() && m.normalIndices.size() == m.faceIndices.size();
        std::map<std::pair<uint32_t, uint32_t>, uint16_t> made;   // (position, normal) -> vertex
        // Runs on across all faces, since faceIndices is one flat list and faceSizes alone tells
        // where a face ends.
        size_t corner = 0;
        for (size_t f = 0; f < m.faceSizes.size(); ++f) {
            uint32_t k = m.faceSizes[f];
            uint16_t fan[3] = {0, 0, 0};
            for (uint32_t i = 0; i < k; ++i, ++corner) {
                uint32_t v = m.faceIndices[corner];
                // Without normals the second half of the key is constant, so corners merge by
                // position alone. With them, a position used with two normals becomes two
                // vertices, as at a hard edge.
                uint32_t nrm = hasNormals ? m.normalIndices[corner] : 0;
                if (v >= nv) return *error = "face corner out of range", false;
                auto key = std::make_pair(v, nrm);
                auto it = made.find(key);
                uint16_t index;
                if (it != made.end()) {
                    index = it->second;
                } else {
                    if (out->vertices.size() >= (size_t)kXFileMeshMaxVertices)
                        return *error = Format("the mesh needs more than %d vertices", kXFileMeshMaxVertices), false;
                    XFileMeshVertex vx{};
                    Transform(world, &m.positions[(size_t)v * 3], 1.0f, vx.position);
                    if (hasNormals && (size_t)nrm * 3 + 2 < m.normals.size()) {
                        Transform(world, &m.normals[(size_t)nrm * 3], 0.0f, vx.normal);
                        // A scale in the frames changes a normal's length, so it is brought back
                        // to 1. One of practically no length is left alone to avoid dividing by
                        // zero.
                        float len = std::sqrt(vx.normal[0] * vx.normal[0] + vx.normal[1] * vx.normal[1] + vx.normal[2] * vx.normal[2]);
                        if (len > 1e-12f)
                            for (float& c : vx.normal) c /= len;
                    }
                    if (m.uvs.size() >= (size_t)(v + 1) * 2) vx.uv[0] = m.uvs[(size_t)v * 2], vx.uv[1] = m.uvs[(size_t)v * 2 + 1];
                    if (m.colours.size() >= (size_t)(v + 1) * 4) {
                        const float* c = &m.colours[(size_t)v * 4];
                        // Alpha goes into the top byte, then red, green and blue, while the file's
                        // order is red, green, blue, alpha. Opaque red (1, 0, 0, 1) gives
                        // 0xFFFF0000.
                        vx.diffuse = (uint32_t)Unit(c[3]) << 24 | (uint32_t)Unit(c[0]) << 16 | (uint32_t)Unit(c[1]) << 8 | Unit(c[2]);
                    }
                    index = (uint16_t)out->vertices.size();
                    out->vertices.push_back(vx);
                    made.emplace(key, index);
                }
                if (i == 0) fan[0] = index;
                else if (i == 1) fan[2] = index;
                else {
                    // fan[0] stays at the first corner and fan[2] holds the latest. A face with
                    // corners A, B, C, D gives A B C at i = 2 and A C D at i = 3.
                    fan[1] = fan[2];
                    fan[2] = index;
                    out->indices.insert(out->indices.end(), {fan[0], fan[1], fan[2]});
                    uint32_t attribute = f < m.faceMaterials.size() ? m.faceMaterials[f] : 0;
                    // One entry per triangle, so a face of k corners adds k - 2 entries, all with
                    // its material.
                    out->attributes.push_back(materialBase + attribute);
                }
            }
        }
    }
    return true;
}

// The reverse of the flattening, as one mesh made of triangles outside any frame. Positions,
// normals, coordinates and materials are carried over; the vertices' diffuse colour is not.
void XFile_MeshToScene(const XFileMeshData& mesh, XFileScene* scene) {
    *scene = XFileScene();
    XFileMesh m{};
    m.frame = -1;
    for (const XFileMeshVertex& v : mesh.vertices) {
        m.positions.insert(m.positions.end(), v.position, v.position + 3);
        m.normals.insert(m.normals.end(), v.normal, v.normal + 3);
        m.uvs.insert(m.uvs.end(), v.uv, v.uv + 2);
    }
    // An incomplete triangle at the end of the indices is left out.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        m.faceSizes.push_back(3);
        m.faceIndices.insert(m.faceIndices.end(), {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
        m.faceMaterials.push_back(t / 3 < mesh.attributes.size() ? mesh.attributes[t / 3] : 0);
    }
    // Each vertex has given one position and one normal, so the same indices serve both lists.
    m.normalIndices = m.faceIndices;
    m.materials = mesh.materials;
    scene->meshes.push_back(std::move(m));
}

// Writes the meshes with their faces, normals, coordinates and materials. Frames, animations, skin
// weights and vertex colours are not written, so the positions should already be in the space the
// reader is to see.
void XFile_WriteBinary(const XFileScene& scene, std::vector<uint8_t>* out) {
    out->clear();
    static const char kHeader[] = "xof 0303bin 0032";
    // Sixteen characters, without the array's terminating zero. "0032" announces four-byte floats,
    // which is what F32 writes.
    out->insert(out->end(), kHeader, kHeader + 16);
    Writer w{out};
    for (const XFileMesh& m : scene.meshes) {
        w.Open("Mesh", m.name);
        size_t nv = m.positions.size() / 3;
        w.Ints({(uint32_t)nv});
        w.Floats(m.positions.data(), nv * 3);
        // Lists the number of faces, then each face's size and corners: two triangles give 2, 3,
        // a, b, c, 3, d, e, f. Used for positions and normals alike, as both must show the same
        // face sizes.
        auto faces = [&](const std::vector<uint32_t>& indices) {
            std::vector<uint32_t> list{(uint32_t)m.faceSizes.size()};
            size_t at = 0;
            for (uint32_t k : m.faceSizes) {
                list.push_back(k);
                for (uint32_t i = 0; i < k && at < indices.size(); ++i) list.push_back(indices[at++]);
            }
            w.Ints(list);
        };
        faces(m.faceIndices);
        if (!m.normals.empty()) {
            w.Open("MeshNormals");
            w.Ints({(uint32_t)(m.normals.size() / 3)});
            w.Floats(m.normals.data(), m.normals.size() / 3 * 3);
            // Without an index for each corner, the normals are taken to run parallel to the
            // positions and share their indices.
            faces(m.normalIndices.size() == m.faceIndices.size() ? m.normalIndices : m.faceIndices);
            w.Close();
        }
        // TextureCoords accepts exactly one pair per vertex, so any other amount is left out
        // instead of making a file that cannot be read back.
        if (m.uvs.size() == nv * 2 && nv) {
            w.Open("MeshTextureCoords");
            w.Ints({(uint32_t)nv});
            w.Floats(m.uvs.data(), nv * 2);
            w.Close();
        }
        if (!m.materials.empty()) {
            w.Open("MeshMaterialList");
            // The material count and face count come first, then one index per face, 0 where the
            // mesh gives none.
            std::vector<uint32_t> list{(uint32_t)m.materials.size(), (uint32_t)m.faceSizes.size()};
            for (size_t f = 0; f < m.faceSizes.size(); ++f) list.push_back(f < m.faceMaterials.size() ? m.faceMaterials[f] : 0);
            w.Ints(list);
            // The materials are written out inside the list, in index order, not as references.
            for (const XFileMaterial& mat : m.materials) {
                w.Open("Material", mat.name);
                // The order MaterialRead expects, with the power between diffuse and specular.
                float v[11] = {mat.diffuse[0], mat.diffuse[1], mat.diffuse[2], mat.diffuse[3], mat.power,
                               mat.specular[0], mat.specular[1], mat.specular[2],
                               mat.emissive[0], mat.emissive[1], mat.emissive[2]};
                w.Floats(v, 11);
                if (!mat.texture.empty()) {
                    w.Open("TextureFilename");
                    w.String(mat.texture);
                    w.Close();
                }
                w.Close();
            }
            w.Close();
        }
        w.Close();
    }
}
