// The multipart/form-data reader: what curl and browsers send, and the malformed bodies it refuses.

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "service/multipart.h"

using caption::service::FormPart;
using caption::service::multipartBoundary;
using caption::service::parseMultipart;

namespace {

// Keeps the literal's full length, so a NUL inside it survives; a QByteArray made from a bare
// pointer would stop there.
QByteArray operator""_b(const char* s, std::size_t n) { return QByteArray(s, qsizetype(n)); }

// What curl 7.88 sent for
//   curl -F file=@x.png -F 'options={"mode":"fit","name":"a\"b"};type=application/json' URL
// with x.png holding bytes that look like line ends and a boundary of another form.
const QByteArray kCurlHeader = "multipart/form-data; boundary=------------------------a3e40d9a640a9491"_b;
// The delimiter lines carry two more hyphens than the boundary in the header, and the last one
// ends in two further hyphens. The image bytes include a line end followed by "--fake", so a
// reader that split at any line starting with "--" would cut the file short.
const QByteArray kCurlBody =
    "--------------------------a3e40d9a640a9491\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"x.png\"\r\n"
    "Content-Type: image/png\r\n"
    "\r\n"
    "\x89PNG\r\n\x1a\n\r\n--fake\r\nbytes\r\n"
    "--------------------------a3e40d9a640a9491\r\n"
    "Content-Disposition: form-data; name=\"options\"\r\n"
    "Content-Type: application/json\r\n"
    "\r\n"
    "{\"mode\":\"fit\",\"name\":\"a\\\"b\"}\r\n"
    "--------------------------a3e40d9a640a9491--\r\n"_b;

const QByteArray kHeader = "multipart/form-data; boundary=b"_b;

// One part with a disposition of `params` and `body`, between "--b" lines.
QByteArray form(const QByteArray& params, const QByteArray& body = "v") {
  // `params` goes in unescaped, which lets the rows pass broken quoting and duplicate names. The
  // line end before "--b--" belongs to the delimiter, so the part's body is exactly `body`, even
  // when that is empty.
  return "--b\r\nContent-Disposition: form-data; " + params + "\r\n\r\n" + body + "\r\n--b--\r\n";
}

struct Good {
  const char* what;
  QByteArray header;
  QByteArray body;
  // The parts expected, in the order sent; an empty list means a valid form with no parts, not a
  // refusal.
  QList<FormPart> parts;
};

// The body comes second here but last in `FormPart`, so that most rows can leave out the file name
// and type.
FormPart part(const char* name, const QByteArray& body, const char* fileName = "", const char* type = "") {
  return FormPart{name, fileName, type, body};
}

}  // namespace

TEST(Multipart, ReadsWhatCurlSends) {
  const auto parts = parseMultipart(kCurlHeader, kCurlBody);
  // Each ASSERT guards what follows: the optional must hold a value before it is dereferenced, and
  // the count must be right before the parts are indexed.
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2);
  EXPECT_EQ((*parts)[0].name, "file");
  EXPECT_EQ((*parts)[0].fileName, "x.png");
  EXPECT_EQ((*parts)[0].contentType, "image/png");
  // The line ends inside the file are kept, while the one just before the delimiter is dropped.
  EXPECT_EQ((*parts)[0].body, "\x89PNG\r\n\x1a\n\r\n--fake\r\nbytes"_b);
  EXPECT_EQ((*parts)[1].name, "options");
  EXPECT_EQ((*parts)[1].fileName, "");
  EXPECT_EQ((*parts)[1].contentType, "application/json");
  // Backslashes in a body stay as sent; unescaping applies to quoted header parameters alone.
  EXPECT_EQ((*parts)[1].body, "{\"mode\":\"fit\",\"name\":\"a\\\"b\"}");
}

TEST(Multipart, ReadsWellFormedBodies) {
  // Unquoted names are used here, and nothing follows the closing "--b--", so the reader may not
  // insist on a final line end.
  const QByteArray twoParts = "--b\r\nContent-Disposition: form-data; name=a\r\n\r\n1\r\n"
                              "--b\r\nContent-Disposition: form-data; name=b\r\n\r\n2\r\n--b--"_b;
  // A part sent without a Content-Type is expected to have an empty type rather than an assumed
  // default. In a quoted value a backslash escapes only a quote or another backslash, so
  // C:\dir\x.png comes through unchanged. After the closing delimiter nothing is parsed, not even
  // a further "--b" line.
  const Good rows[] = {
      {"quoted boundary with every character RFC 2046 allows",
       "multipart/form-data; boundary=\"a'()+_,-./:=? z\""_b,
       "--a'()+_,-./:=? z\r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--a'()+_,-./:=? z--"_b, {part("x", "v")}},
      {"media type and parameter names in any case, other parameters",
       "Multipart/Form-Data; charset=utf-8; BOUNDARY=b"_b, form("name=x"), {part("x", "v")}},
      {"white space around the parameters", "multipart/form-data ;  boundary = b ; x=y "_b, form("name=x"),
       {part("x", "v")}},
      {"preamble and epilogue", kHeader,
       "This is the preamble.\r\n-- b is not the boundary\r\n" + form("name=x") + "epilogue\r\n--b\r\n"_b,
       {part("x", "v")}},
      {"header names in any case, other headers ignored", kHeader,
       "--b\r\ncontent-disposition: FORM-DATA; NAME=\"x\"; FileName=\"f.txt\"\r\nCONTENT-TYPE:text/plain \r\n"
       "Content-Transfer-Encoding: binary\r\n\r\nv\r\n--b--"_b,
       {part("x", "v", "f.txt", "text/plain")}},
      {"escaped quote and backslash; any other backslash stands for itself", kHeader,
       form("name=\"a\\\"b\\\\c\"; filename=\"C:\\dir\\x.png\""), {part("a\"b\\c", "v", "C:\\dir\\x.png")}},
      {"percent signs and UTF-8 left as sent", kHeader, form("name=\"q%22\"; filename=\"\xe5\x9b\xbe.png\""),
       {part("q%22", "v", "\xe5\x9b\xbe.png")}},
      {"semicolon and spaces inside a quoted value", kHeader, form("name=\"a; b\""), {part("a; b", "v")}},
      {"empty body, empty file name", kHeader, form("name=x; filename=\"\"", ""), {part("x", "")}},
      {"white space after a boundary", kHeader,
       "--b \t\r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--b--"_b, {part("x", "v")}},
      {"boundary-like bytes inside a body", kHeader, form("name=x", "x--b\r\n-b\r\n--c\r\n\n--b\r--b"),
       {part("x", "x--b\r\n-b\r\n--c\r\n\n--b\r--b")}},
      {"two parts, no line end after the closing boundary", kHeader, twoParts, {part("a", "1"), part("b", "2")}},
      {"an empty form", kHeader, "--b--\r\n"_b, {}},
  };
  for (const Good& row : rows) {
    const auto parts = parseMultipart(row.header, row.body);
    // The ASSERTs end the whole test at the first row that fails them, while a wrong field below
    // is reported and the remaining rows still run.
    ASSERT_TRUE(parts) << row.what;
    ASSERT_EQ(parts->size(), row.parts.size()) << row.what;
    for (qsizetype i = 0; i < parts->size(); ++i) {
      EXPECT_EQ((*parts)[i].name, row.parts[i].name) << row.what;
      EXPECT_EQ((*parts)[i].fileName, row.parts[i].fileName) << row.what;
      EXPECT_EQ((*parts)[i].contentType, row.parts[i].contentType) << row.what;
      EXPECT_EQ((*parts)[i].body, row.parts[i].body) << row.what;
    }
  }
}

TEST(Multipart, RefusesMalformedHeadersAndBodies) {
  // One character over the longest boundary accepted; the boundary test further down takes 70.
  const QByteArray seventyOne(71, 'x');
  struct Bad {
    const char* what;
    QByteArray header;
    QByteArray body;
  };
  // Where the header's boundary is at fault, the body uses that same boundary, so the refusal
  // cannot come from a mismatch between the two. For the empty boundary, "----" is what its
  // closing delimiter would be. The "--bb" row shows that starting with the right delimiter is not
  // enough: only white space may follow it on the line.
  const Bad rows[] = {
      {"not a form", "application/json"_b, form("name=x")},
      {"another multipart type", "multipart/mixed; boundary=b"_b, form("name=x")},
      {"no boundary", "multipart/form-data"_b, form("name=x")},
      {"empty boundary", "multipart/form-data; boundary=\"\""_b, "----\r\n"_b},
      {"boundary of 71 characters", "multipart/form-data; boundary=" + seventyOne,
       "--" + seventyOne + "\r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--" + seventyOne + "--"},
      {"character outside a boundary's set", "multipart/form-data; boundary=\"b@\""_b,
       "--b@\r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--b@--"_b},
      {"boundary ending in a space", "multipart/form-data; boundary=\"b \""_b,
       "--b \r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--b --"_b},
      {"boundary given twice", "multipart/form-data; boundary=b; boundary=b"_b, form("name=x")},
      {"unfinished quoted boundary", "multipart/form-data; boundary=\"b"_b, form("name=x")},
      {"control character in the header", "multipart/form-data; boundary=b\r\nX: y"_b, form("name=x")},
      {"no boundary in the body", kHeader, "just text\r\n"_b},
      {"no closing boundary", kHeader, "--b\r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--b\r\n"_b},
      {"the body ends inside a part", kHeader, "--b\r\nContent-Disposition: form-data; name=x\r\n\r\nv"_b},
      {"other bytes after a boundary", kHeader,
       "--bb\r\nContent-Disposition: form-data; name=x\r\n\r\nv\r\n--b--"_b},
      {"a part without headers", kHeader, "--b\r\n\r\nv\r\n--b--"_b},
      {"no blank line after the headers", kHeader, "--b\r\nContent-Disposition: form-data; name=x\r\n--b--"_b},
      {"no Content-Disposition", kHeader, "--b\r\nContent-Type: text/plain\r\n\r\nv\r\n--b--"_b},
      {"not form-data", kHeader, "--b\r\nContent-Disposition: attachment; name=x\r\n\r\nv\r\n--b--"_b},
      {"no name", kHeader, form("filename=\"f\"")},
      {"empty name", kHeader, form("name=\"\"")},
      {"name given twice", kHeader, form("name=a; name=b")},
      {"Content-Disposition twice", kHeader,
       "--b\r\nContent-Disposition: form-data; name=x\r\nContent-Disposition: form-data; name=y\r\n\r\nv\r\n--b--"_b},
      {"unfinished quoted name", kHeader, form("name=\"x")},
      {"parameter without a value", kHeader, form("name=")},
      {"header line without a colon", kHeader,
       "--b\r\nContent-Disposition: form-data; name=x\r\nbroken\r\n\r\nv\r\n--b--"_b},
      {"folded header line", kHeader, "--b\r\nContent-Disposition: form-data;\r\n name=x\r\n\r\nv\r\n--b--"_b},
      {"line feed alone inside a header", kHeader,
       "--b\r\nContent-Disposition: form-data; name=x\nContent-Type: a\r\n\r\nv\r\n--b--"_b},
      {"line feeds without carriage returns", kHeader,
       "--b\nContent-Disposition: form-data; name=x\n\nv\n--b--\n"_b},
      {"NUL in a header", kHeader, "--b\r\nContent-Disposition: form-data; name=\"x\0y\"\r\n\r\nv\r\n--b--"_b},
  };
  for (const Bad& row : rows) EXPECT_FALSE(parseMultipart(row.header, row.body)) << row.what;
}

// The limit is inclusive, and a form over it is refused as a whole instead of being cut to the
// first parts. With a limit of 0 the empty form still passes, because it has no part to count.
TEST(Multipart, TakesAtMostMaxParts) {
  QByteArray body;
  // Builds parts p0 to p3, each ending in the line end that the next delimiter needs in front of
  // it.
  for (int i = 0; i < 4; ++i) body += "--b\r\nContent-Disposition: form-data; name=p" + QByteArray::number(i) + "\r\n\r\nv\r\n";
  body += "--b--";
  ASSERT_TRUE(parseMultipart(kHeader, body, 4));
  EXPECT_EQ(parseMultipart(kHeader, body, 4)->size(), 4);
  EXPECT_FALSE(parseMultipart(kHeader, body, 3));
  EXPECT_FALSE(parseMultipart(kHeader, body, 0));
  EXPECT_TRUE(parseMultipart(kHeader, "--b--"_b, 0));
}

// Cut anywhere before the end of its closing boundary, the body is refused; read from a buffer of
// exactly its own size, so that the sanitizers see any read past it.
TEST(Multipart, RefusesEveryTruncationWithoutReadingPastIt) {
  // The search finds the two hyphens that close the last delimiter, and adding 2 gives the length
  // that just includes them. The final line end is optional, so exactly three lengths are
  // accepted: `closed`, `closed + 1` and the full size.
  const qsizetype closed = kCurlBody.lastIndexOf("--\r\n") + 2;
  for (qsizetype n = 0; n <= kCurlBody.size(); ++n) {
    // A vector holds no terminating NUL after its data, unlike a QByteArray, so even a read of one
    // byte too many leaves the buffer. At n = 0 it is an empty view.
    const std::vector<char> cut(kCurlBody.begin(), kCurlBody.begin() + n);
    const auto parts = parseMultipart(kCurlHeader, QByteArrayView(cut.data(), qsizetype(cut.size())));
    EXPECT_EQ(parts.has_value(), n >= closed) << n;
  }
}

TEST(Multipart, BoundaryFromTheHeader) {
  EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=abc"), "abc");
  EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=\"a b:c\""), "a b:c");
  EXPECT_EQ(multipartBoundary("multipart/form-data; boundary=" + QByteArray(70, 'z')), QByteArray(70, 'z'));
  // A space is allowed in a boundary only between quotes, as the quoted "a b:c" above shows. A
  // semicolon with no parameter after it is refused, and the media type has to match in full, not
  // just by its beginning.
  EXPECT_FALSE(multipartBoundary("multipart/form-data; boundary=a b"));
  EXPECT_FALSE(multipartBoundary("multipart/form-data; boundary=abc;"));
  EXPECT_FALSE(multipartBoundary("multipart/form-data-x; boundary=abc"));
}
