/*
 * Turns a stream of bytes into whole HTTP requests, one at a time, as a state machine that can
 * stop and go on at any byte. feed() gathers the head, parseHead() checks it and picks how the
 * body is framed, and finish() marks the request ready. Partial heads and lines wait in _head and
 * _line between calls. Once the state is Ready or Failed, feed() consumes nothing: takeRequest()
 * starts the next request, while a failure is final.
 */
#include "localcloud/http_request_reader.h"

#include <QUrl>

namespace localcloud {
namespace {

// Bounds one line of chunk framing, its line end included: a size line, the end of a chunk's data
// or a trailer.
constexpr qsizetype kMaxChunkLineBytes = 1024;

// Method names are case-sensitive, so "get" gives Unknown. An unknown method does not fail the
// request here; the caller sees it in the call.
QHttpServerRequest::Method methodOf(QByteArrayView name) {
    using Method = QHttpServerRequest::Method;
    static const QHash<QByteArray, Method> kMethods = {
        {"GET", Method::Get},     {"PUT", Method::Put},         {"DELETE", Method::Delete},
        {"POST", Method::Post},   {"HEAD", Method::Head},       {"OPTIONS", Method::Options},
        {"PATCH", Method::Patch}, {"CONNECT", Method::Connect}, {"TRACE", Method::Trace},
    };
    return kMethods.value(name.toByteArray(), Method::Unknown);
}

// True for a header name without spaces, control characters, bytes above 126 or the listed
// separators. The cast to unsigned keeps bytes above 127 from comparing as negative.
bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || QByteArrayView("\"(),/:;<=>?@[\\]{}").contains(c)) return false;
    }
    return true;
}

// Tab is allowed, and so are bytes from 128 up, which may belong to UTF-8 text.
bool hasControlCharacterHttpRequestReader(QByteArrayView text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 32 && c != '\t') || u == 127) return true;
    }
    return false;
}

// Digits only, so a sign, a space or a list such as "5, 5" gives nothing. Eighteen digits stay
// below 10^18, which a qint64 holds, so the sum cannot overflow.
std::optional<qint64> decimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Fifteen digits stay below 2^60, so the value cannot overflow. "1f" gives 1 * 16 + 15 = 31.
std::optional<qint64> hexadecimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15) return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

HttpRequestReader::HttpRequestReader(BodyLimit bodyLimit) : _bodyLimit(std::move(bodyLimit)) {}

void HttpRequestReader::fail(int status, QByteArray message) {
    _state = State::Failed;
    _failure = Failure{status, std::move(message)};
    _keepAlive = false;
}

qsizetype HttpRequestReader::feed(QByteArrayView bytes) {
    qsizetype used = 0;
    while (_state == State::NeedMore && used < bytes.size()) {
        const QByteArrayView rest = bytes.sliced(used);
        switch (_phase) {
            case Phase::Head: {
                const qsizetype before = _head.size();
                // One byte more than the limit may be gathered, so that a head that is too long
                // shows as such without storing the rest of the input.
                const qsizetype room = kMaxHeadBytes + 1 - before;
                _head.append(rest.first(std::min(rest.size(), room)));
                // The blank line may be split between two calls, so the search starts three bytes
                // back. With 10 bytes held that end in "\r\n\r" and "\n" arriving next, the match
                // is at 7, the head is 11 bytes long and one byte counts as used.
                const qsizetype end = _head.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
                if (end < 0) {
                    used += _head.size() - before;
                    if (_head.size() > kMaxHeadBytes) fail(431, "Request header fields too large");
                    break;
                }
                _head.truncate(end + 4);
                used += _head.size() - before;
                parseHead();
                break;
            }
            case Phase::Body:
            case Phase::ChunkData: {
                const qsizetype take = std::min(_remaining, rest.size());
                _call.body.append(rest.first(take));
                _remaining -= take;
                used += take;
                if (_remaining > 0) break;
                if (_phase == Phase::Body)
                    finish();
                else
                    _phase = Phase::ChunkDataEnd;
                break;
            }
            case Phase::ChunkSize:
            case Phase::ChunkDataEnd:
            case Phase::Trailers: {
                // Takes bytes up to and including the line feed; without one, the part waits in
                // _line for the next call.
                const qsizetype newline = rest.indexOf('\n');
                const qsizetype take = newline < 0 ? rest.size() : newline + 1;
                _line.append(rest.first(take));
                used += take;
                if (_line.size() > kMaxChunkLineBytes) {
                    fail(400, "Malformed chunked body");
                    break;
                }
                if (newline < 0) break;
                // A bare line feed does not end a line here.
                if (!_line.endsWith("\r\n")) {
                    fail(400, "Malformed chunked body");
                    break;
                }
                const QByteArray line = _line.chopped(2);
                _line.clear();
                if (_phase == Phase::ChunkDataEnd) {
                    if (!line.isEmpty()) fail(400, "Malformed chunked body");
                    _phase = Phase::ChunkSize;
                } else if (_phase == Phase::Trailers) {
                    // Trailer fields are read past and dropped; the empty line after them ends the
                    // request.
                    if (line.isEmpty()) finish();
                } else {
                    // Anything after a semicolon is a chunk extension and is ignored.
                    const qsizetype extension = line.indexOf(';');
                    const auto size =
                        hexadecimal(QByteArrayView(line)
                                        .first(extension < 0 ? line.size() : extension)
                                        .trimmed());
                    // An empty or non-hexadecimal size fails, and zero ends the data. Any other
                    // size is compared with the room left, before its data is read: with a limit
                    // of 10 and 8 bytes held, a chunk of 2 passes and one of 3 is refused.
                    if (!size) {
                        fail(400, "Malformed chunked body");
                    } else if (*size == 0) {
                        _phase = Phase::Trailers;
                    } else if (*size > _limit - _call.body.size()) {
                        fail(413, "Request body too large");
                    } else {
                        _remaining = *size;
                        _phase = Phase::ChunkData;
                    }
                }
                break;
            }
        }
    }
    return used;
}

void HttpRequestReader::parseHead() {
    _call = HttpCall{};
    _keepAlive = true;
    _wantsContinue = false;
    const QList<QByteArray> lines = _head.chopped(4).split('\n');
    _head.clear();
    // These are views into `lines`, which must outlive them.
    QList<QByteArrayView> trimmed;
    for (const QByteArray &line : lines) {
        // The last line lost its "\r\n" with the blank line, so it alone may lack the carriage
        // return.
        if (!line.endsWith('\r') && &line != &lines.back()) return fail(400, "Malformed request");
        trimmed.append(QByteArrayView(line).chopped(line.endsWith('\r') ? 1 : 0));
    }
    const QList<QByteArray> requestLine = trimmed.value(0).toByteArray().split(' ');
    // Exactly one space between the parts and a target that begins with a slash; "OPTIONS *" and
    // absolute URLs are refused.
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/') ||
        hasControlCharacterHttpRequestReader(requestLine[1]))
        return fail(400, "Malformed request line");
    const QByteArray &version = requestLine[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return fail(505, "HTTP version not supported");
    _call.method = methodOf(requestLine[0]);
    // The fixed host makes the whole target parse as path and query. Without it a target such as
    // "//a/b" would be read as host "a".
    const QUrl url = QUrl::fromEncoded("http://localhost" + requestLine[1]);
    if (!url.isValid()) return fail(400, "Malformed request target");
    _call.path = url.path();
    // Left encoded, so that an escaped "&" inside a value is not taken for a separator.
    _call.query = url.query(QUrl::FullyEncoded);

    std::optional<qint64> contentLength;
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        const QByteArrayView line = trimmed[i];
        const qsizetype colon = line.indexOf(':');
        // Also refuses a space before the colon and a folded line that begins with a space.
        if (colon <= 0 || !isToken(line.first(colon))) return fail(400, "Malformed header");
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        if (hasControlCharacterHttpRequestReader(value)) return fail(400, "Malformed header");
        if (name == "content-length") {
            const auto length = decimal(value);
            // Repeated lengths must agree, or the end of the body would be unclear.
            if (!length || (contentLength && *contentLength != *length))
                return fail(400, "Malformed Content-Length");
            contentLength = length;
        }
        // Repeated headers become one comma-separated value, but Content-Length keeps its first.
        auto existing = _call.headers.find(name);
        if (existing == _call.headers.end())
            _call.headers.insert(name, value);
        else if (name != "content-length")
            *existing += ", " + value;
    }

    const QByteArray connection = _call.header("connection").toLower();
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to stay open.
    _keepAlive =
        version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    const QByteArray transferEncoding = _call.header("transfer-encoding").toLower();
    const bool chunked = !transferEncoding.isEmpty();
    // A chunked body with a Content-Length as well would have two different ends, so the pair is
    // refused.
    if (chunked && (transferEncoding != "chunked" || contentLength))
        return fail(400, "Unsupported Transfer-Encoding");

    _limit = _bodyLimit(_call.path);
    if (contentLength && *contentLength > _limit) return fail(413, "Request body too large");
    const bool hasBody = chunked || contentLength.value_or(0) > 0;
    _wantsContinue = hasBody && _call.header("expect").toLower() == "100-continue";
    if (chunked) {
        _phase = Phase::ChunkSize;
    } else if (hasBody) {
        _remaining = *contentLength;
        _call.body.reserve(_remaining);
        _phase = Phase::Body;
    } else {
        finish();
    }
}

// Going back to the Head phase while Ready lets isIdle() be true between two requests.
void HttpRequestReader::finish() {
    _state = State::Ready;
    _phase = Phase::Head;
    _remaining = 0;
    _line.clear();
}

// _keepAlive is left alone, since the caller asks for it after taking the request; parseHead()
// sets it anew.
HttpCall HttpRequestReader::takeRequest() {
    HttpCall call = std::move(_call);
    _call = HttpCall{};
    _state = State::NeedMore;
    _wantsContinue = false;
    return call;
}

}  // namespace localcloud
