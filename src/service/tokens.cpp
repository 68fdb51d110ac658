/*
 * Issues, checks and revokes API tokens, holding the list in memory and keeping it in step with a
 * JSON file. Data read from disk passes the permission and size checks in read(), then
 * parseEntries(), which accepts a file whole or not at all. Changes go through update(): lock,
 * read afresh, alter, write, and only then replace the list in memory. check() and list() look at
 * memory alone, so they know nothing of the file until load() or a successful change has run.
 * Usage times collect in memory through noteUsed() and reach the file when saveUsage() runs.
 */
#include "service/tokens.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <array>

namespace caption::service {

namespace {

constexpr qsizetype kSaltBytes = 16;
// 32 bytes give 43 base64 characters once the padding is dropped; with the 3 of the prefix that
// makes the 46 of a whole token.
constexpr qsizetype kSecretBytes = 32;
constexpr qsizetype kHashBytes = 32;
constexpr qint64 kMaxFileBytes = 1 << 20;  // far beyond any real list of tokens
constexpr qsizetype kMaxPresented = 256;    // a real token has 46 characters
constexpr int kMaxNameLength = 64;
constexpr int kLockWaitMs = 5000;
// parseEntries refuses a file with another number, so raising this makes existing files unusable
// unless the parser learns to accept both.
constexpr int kFileVersion = 1;

// Draws 32 bytes (8 words of 4) a round from the system's generator and cuts the surplus: a
// 16-byte salt takes one round and keeps half of it.
QByteArray randomBytes(qsizetype count) {
  std::array<quint32, 8> words{};
  QByteArray out;
  while (out.size() < count) {
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    out.append(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof words));
  }
  out.truncate(count);
  return out;
}

// The salt goes in before the token. Stored hashes depend on this order, so changing it would make
// existing tokens stop matching.
QByteArray digestOf(const QByteArray& salt, QByteArrayView token) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(salt);
  h.addData(token);
  return h.result();
}

// Equal sizes and bytes, in a time that depends on the sizes alone.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned diff = 0;
  // Differences are gathered with OR instead of returning at the first one, so the time taken does
  // not tell how many leading bytes were right.
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

// The file's time format has no fraction of a second. Cutting it here as well keeps a time in
// memory equal to the same time read back: 12:00:05.730 is held as 12:00:05. An invalid time stays
// invalid.
QDateTime wholeSeconds(const QDateTime& t) {
  if (!t.isValid()) return {};
  return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC);
}

QString timeText(const QDateTime& t) { return t.toUTC().toString(Qt::ISODate); }

// Text that carries no zone is read as local time and then converted; what timeText writes is UTC
// and comes back unchanged.
std::optional<QDateTime> timeOf(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
  if (!t.isValid()) return std::nullopt;
  return t.toUTC();
}

// Strict decoding: a character outside the base64 alphabet fails the value instead of being
// skipped, and so does a decoded length other than `size`.
std::optional<QByteArray> base64Of(const QJsonValue& v, qsizetype size) {
  if (!v.isString()) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != size) return std::nullopt;
  return decoded.decoded;
}

// Both arguments go in with one call, so a "%2" that happens to be in the path is not taken for a
// placeholder.
QString damaged(const QString& path, const QString& why) {
  return QStringLiteral("令牌文件已损坏，未使用：%1（%2）").arg(path, why);
}

// The entries of a file's bytes, or why they are no list of tokens.
std::optional<QList<TokenStore::Entry>> parseEntries(const QByteArray& bytes, QString* why) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    *why = QStringLiteral("不是JSON对象");
    return std::nullopt;
  }
  const QJsonObject root = doc.object();
  // A version that is missing or not a whole number reads as -1 and is refused like an unknown
  // one.
  if (root.value(QStringLiteral("version")).toInt(-1) != kFileVersion) {
    *why = QStringLiteral("不认识的版本");
    return std::nullopt;
  }
  const QJsonValue tokens = root.value(QStringLiteral("tokens"));
  if (!tokens.isArray()) {
    *why = QStringLiteral("缺少令牌列表");
    return std::nullopt;
  }
  QList<TokenStore::Entry> entries;
  QSet<QString> names;
  const QJsonArray list = tokens.toArray();
  for (qsizetype i = 0; i < list.size(); ++i) {
    // An element that is not an object becomes an empty one here; the isObject() test below is
    // what rejects it.
    const QJsonObject o = list[i].toObject();
    TokenStore::Entry e;
    e.name = o.value(QStringLiteral("name")).toString();
    const auto salt = base64Of(o.value(QStringLiteral("salt")), kSaltBytes);
    const auto hash = base64Of(o.value(QStringLiteral("hash")), kHashBytes);
    const auto created = timeOf(o.value(QStringLiteral("created")));
    const QJsonValue used = o.value(QStringLiteral("lastUsed"));
    const auto lastUsed = timeOf(used);
    // Absent or null means never used. Any other value that is not a time counts as damage, so a
    // broken entry is not quietly turned into an unused token.
    const bool usedOk = used.isUndefined() || used.isNull() || lastUsed.has_value();
    // One bad entry refuses the whole file. Skipping it would let the next write drop that token
    // from disk for good.
    if (!list[i].isObject() || !tokenNameProblem(e.name).isEmpty() || !salt || !hash || !created || !usedOk) {
      *why = QStringLiteral("第%1个令牌的内容不完整或有误").arg(i + 1);
      return std::nullopt;
    }
    // revoke() and noteUsed() find tokens by name alone, so names have to be unique.
    if (names.contains(e.name)) {
      *why = QStringLiteral("令牌名称 \"%1\" 重复").arg(e.name);
      return std::nullopt;
    }
    names.insert(e.name);
    e.salt = *salt;
    e.hash = *hash;
    e.created = *created;
    if (lastUsed) e.lastUsed = *lastUsed;
    entries << e;
  }
  return entries;
}

QByteArray formatEntries(const QList<TokenStore::Entry>& entries) {
  QJsonArray list;
  for (const TokenStore::Entry& e : entries) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), e.name);
    o.insert(QStringLiteral("salt"), QString::fromLatin1(e.salt.toBase64()));
    o.insert(QStringLiteral("hash"), QString::fromLatin1(e.hash.toBase64()));
    o.insert(QStringLiteral("created"), timeText(e.created));
    // A token never used is written as null, which parseEntries reads back as an invalid time.
    o.insert(QStringLiteral("lastUsed"), e.lastUsed.isValid() ? QJsonValue(timeText(e.lastUsed)) : QJsonValue());
    list.append(o);
  }
  QJsonObject root;
  root.insert(QStringLiteral("version"), kFileVersion);
  root.insert(QStringLiteral("tokens"), list);
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The later of two usage times (an invalid time is "never").
QDateTime later(const QDateTime& a, const QDateTime& b) {
  if (!a.isValid()) return b;
  if (!b.isValid()) return a;
  return a < b ? b : a;
}

}  // namespace

QString defaultTokensPath(const QString& programDir) {
  return QDir(programDir).filePath(QStringLiteral("service/tokens.json"));
}

QString tokenNameProblem(const QString& name) {
  // Counted in code points, not UTF-16 units, so a character outside the basic plane counts as one
  // of the 64, not two.
  const QList<uint> chars = name.toUcs4();
  if (chars.isEmpty() || chars.size() > kMaxNameLength)
    return QStringLiteral("令牌名称须为1到%1个字符").arg(kMaxNameLength);
  for (const uint c : chars)
    if (!QChar::isPrint(char32_t(c)) || QChar::isSpace(char32_t(c)))
      return QStringLiteral("令牌名称不能含空格或控制字符");
  return {};
}

TokenStore::TokenStore(QString path) : path_(std::move(path)) {}

TokenStore::Disk TokenStore::read() const {
  Disk disk;
  QFile file(path_);
  // No file is an empty list without a problem, which lets the first add() start from nothing.
  if (!file.exists()) return disk;
#ifndef Q_OS_WIN
  const QFile::Permissions open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther;
  // One of these bits is enough to refuse the file: 0640 fails through ReadGroup, 0600 passes.
  if (file.permissions() & open) {
    disk.problem = QStringLiteral("令牌文件 %1 可被其他用户读写，未使用。请改为只有所有者可读写（chmod 600 %1）").arg(path_);
    return disk;
  }
#endif
  if (!file.open(QIODevice::ReadOnly)) {
    disk.problem = QStringLiteral("无法读取令牌文件 %1").arg(path_);
    return disk;
  }
  if (file.size() > kMaxFileBytes) {
    disk.problem = damaged(path_, QStringLiteral("文件过大"));
    return disk;
  }
  // Asks for one byte more than allowed, so a file that grew after the size check shows up as too
  // big instead of being cut off unnoticed.
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes) {
    disk.problem = damaged(path_, QStringLiteral("文件过大"));
    return disk;
  }
  QString why;
  if (auto entries = parseEntries(bytes, &why)) disk.entries = std::move(*entries);
  else disk.problem = damaged(path_, why);
  return disk;
}

std::optional<QString> TokenStore::write(const QList<Entry>& entries) const {
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) return QStringLiteral("无法创建文件夹 %1").arg(folder);
  QSaveFile file(path_);
  const QByteArray bytes = formatEntries(entries);
  // The new file is made owner-only before it takes the old one's place, whatever the umask.
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(bytes) != bytes.size()) {
    // Drops the temporary file; the tokens file already in place stays as it was.
    file.cancelWriting();
    return QStringLiteral("无法写入令牌文件 %1").arg(path_);
  }
  if (!file.commit()) return QStringLiteral("无法写入令牌文件 %1").arg(path_);
  return std::nullopt;
}

// The template is defined here and not in the header, so it can be used only within this source
// file.
template <typename Change>
std::optional<QString> TokenStore::update(Change change) {
  const QString folder = QFileInfo(path_).absolutePath();
  // The lock file lies next to the tokens file, so the folder must exist before the lock can be
  // taken.
  if (!QDir().mkpath(folder)) return QStringLiteral("无法创建文件夹 %1").arg(folder);
  QLockFile lock(path_ + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) return QStringLiteral("令牌文件 %1 正被另一个程序修改，请稍后再试").arg(path_);
  // Read only once the lock is held: a list read earlier could miss another program's change, and
  // writing it back would undo that change. The lock is released when `lock` goes out of scope, on
  // the early returns too.
  Disk disk = read();
  if (disk.problem) return disk.problem;
  if (auto problem = change(disk.entries)) return problem;
  if (auto problem = write(disk.entries)) return problem;
  // Reached only after a successful write, so on a failure the store keeps the list it had.
  takeOver(std::move(disk.entries));
  return std::nullopt;
}

void TokenStore::takeOver(QList<Entry> fresh) {
  for (Entry& e : fresh)
    for (const Entry& held : std::as_const(entries_))
      if (held.name == e.name && held.hash == e.hash) e.lastUsed = later(e.lastUsed, held.lastUsed);
  entries_ = std::move(fresh);
}

std::optional<QString> TokenStore::load() {
  Disk disk = read();
  if (disk.problem) return disk.problem;
  takeOver(std::move(disk.entries));
  return std::nullopt;
}

std::optional<QString> TokenStore::add(const QString& name, QString* secretOut) {
  const QString problem = tokenNameProblem(name);
  if (!problem.isEmpty()) return problem;
  const QString secret =
      QLatin1String(kTokenPrefix) +
      QString::fromLatin1(randomBytes(kSecretBytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  Entry e;
  e.name = name;
  e.salt = randomBytes(kSaltBytes);
  e.hash = digestOf(e.salt, secret.toLatin1());
  e.created = wholeSeconds(QDateTime::currentDateTimeUtc());
  // The name is compared with the list just read under the lock, so one that another program took
  // a moment ago is caught too.
  const auto failed = update([&](QList<Entry>& entries) -> std::optional<QString> {
    for (const Entry& other : std::as_const(entries))
      if (other.name == name) return QStringLiteral("已有名为 \"%1\" 的令牌，未创建").arg(name);
    entries << e;
    return std::nullopt;
  });
  if (failed) return failed;
  // Handed out only once the token is in the file. The store keeps just the hash, so the secret
  // cannot be recovered later.
  if (secretOut != nullptr) *secretOut = secret;
  return std::nullopt;
}

std::optional<QString> TokenStore::revoke(const QString& name) {
  // A store without a file has nothing to revoke; no folder is made for it.
  if (!QFileInfo::exists(path_)) {
    // Tokens still in memory are dropped as well, or check() would go on accepting them after the
    // file was removed.
    entries_.clear();
    return QStringLiteral("没有名为 \"%1\" 的令牌").arg(name);
  }
  return update([&](QList<Entry>& entries) -> std::optional<QString> {
    const auto removed = entries.removeIf([&](const Entry& e) { return e.name == name; });
    if (removed == 0) return QStringLiteral("没有名为 \"%1\" 的令牌").arg(name);
    return std::nullopt;
  });
}

QList<TokenInfo> TokenStore::list() const {
  QList<TokenInfo> out;
  for (const Entry& e : entries_) out << TokenInfo{e.name, e.created, e.lastUsed};
  return out;
}

std::optional<QString> TokenStore::check(QByteArrayView presented) const {
  // The size limit bounds the hashing below, which is repeated for each stored token.
  if (presented.isEmpty() || presented.size() > kMaxPresented) return std::nullopt;
  std::optional<QString> found;
  for (const Entry& e : entries_)
    if (sameBytes(digestOf(e.salt, presented), e.hash)) found = e.name;
  return found;
}

void TokenStore::noteUsed(const QString& name, const QDateTime& when) {
  const QDateTime t = wholeSeconds(when);
  for (Entry& e : entries_)
    if (e.name == name && later(e.lastUsed, t) != e.lastUsed) {
      e.lastUsed = t;
      usagePending_ = true;
    }
}

std::optional<QString> TokenStore::saveUsage() {
  if (!usagePending_) return std::nullopt;
  // The file gone means every token was revoked: nothing to write the times into.
  if (!QFileInfo::exists(path_)) {
    entries_.clear();
    usagePending_ = false;
    return std::nullopt;
  }
  const QList<Entry> held = entries_;
  auto failed = update([&](QList<Entry>& entries) -> std::optional<QString> {
    for (Entry& e : entries)
      for (const Entry& h : held)
        if (h.name == e.name && h.hash == e.hash) e.lastUsed = later(e.lastUsed, h.lastUsed);
    return std::nullopt;
  });
  // After a failure the flag stays set, so the next call tries again with the times still held in
  // memory.
  if (!failed) usagePending_ = false;
  return failed;
}

}  // namespace caption::service
