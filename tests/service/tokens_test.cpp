// The token store: tokens made, checked and revoked, the file's mode and contents, the files it
// refuses, and a running service and captionctl changing the same file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "service/tokens.h"

using caption::service::defaultTokensPath;
using caption::service::TokenStore;
using caption::service::tokenNameProblem;

namespace {

// Exercises TokenStore directly, mostly by changing a file through one store and reading it back
// through another. Each store has its own memory and shares just the file, so a change made by one
// reaches another through load() or saveUsage(). Operations that can fail return an optional
// problem: a false result is success, a true one a refusal with its message. The fixture supplies
// a temporary directory for each test, along with helpers that add tokens and read or plant raw
// file contents.
class TokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // The service folder doesn't exist at first: add() has to create it, and writeFile() does so for
  // planted files.
  QString path() const { return dir.filePath(QStringLiteral("service/tokens.json")); }
  QString addOrFail(TokenStore& store, const QString& name) {
    QString secret;
    const auto problem = store.add(name, &secret);
    // The message is evaluated only when the expectation fails, so the empty optional of a
    // successful add is never dereferenced.
    EXPECT_FALSE(problem) << problem->toStdString();
    return secret;
  }
  QByteArray fileBytes() const {
    QFile f(path());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  // The fatal assertions need a function returning void, and a failure ends this helper, not the
  // calling test.
  void writeFile(const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    // The store refuses a file that others can read. Without owner-only permissions, a damaged
    // file could be refused for its mode and the test would prove nothing about its contents.
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }
  QTemporaryDir dir;
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }

}  // namespace

TEST_F(TokenStoreTest, AddCheckRevokeRoundTrip) {
  TokenStore store(path());
  ASSERT_FALSE(store.load());  // no file yet: an empty store
  EXPECT_TRUE(store.list().isEmpty());
  const QString ci = addOrFail(store, QStringLiteral("ci"));
  const QString desk = addOrFail(store, QStringLiteral("前台"));
  EXPECT_TRUE(QFileInfo::exists(path()));

  // A token is the prefix and 32 bytes in base64url without padding; no two alike.
  const QRegularExpression form(QStringLiteral("^cs_[A-Za-z0-9_-]{43}$"));
  EXPECT_TRUE(form.match(ci).hasMatch()) << ci.toStdString();
  EXPECT_TRUE(form.match(desk).hasMatch()) << desk.toStdString();
  EXPECT_NE(ci, desk);

  // Another store reading the same file knows both.
  TokenStore service(path());
  // This store starts with its own empty memory, so what it knows below came from the file.
  ASSERT_FALSE(service.load());
  EXPECT_EQ(service.check(utf8(ci)), QStringLiteral("ci"));
  EXPECT_EQ(service.check(utf8(desk)), QStringLiteral("前台"));
  ASSERT_EQ(service.list().size(), 2);
  EXPECT_EQ(service.list()[0].name, QStringLiteral("ci"));
  EXPECT_EQ(service.list()[1].name, QStringLiteral("前台"));
  // The comparison allows a minute either way, so a slow run doesn't fail it.
  EXPECT_LE(qAbs(service.list()[0].created.secsTo(QDateTime::currentDateTimeUtc())), 60);
  // An invalid time stands for a token that has never been used.
  EXPECT_FALSE(service.list()[0].lastUsed.isValid());

  ASSERT_FALSE(store.revoke(QStringLiteral("ci")));
  // revoke() changed the file through the other store; this one knows the token until it loads
  // again.
  ASSERT_FALSE(service.load());
  EXPECT_FALSE(service.check(utf8(ci)));
  EXPECT_EQ(service.check(utf8(desk)), QStringLiteral("前台"));
  EXPECT_TRUE(store.revoke(QStringLiteral("ci")));  // already gone
  ASSERT_EQ(service.list().size(), 1);
}

TEST_F(TokenStoreTest, WrongTokensAreRefused) {
  TokenStore store(path());
  const QString secret = addOrFail(store, QStringLiteral("ci"));
  // Same name, different file: the foreign token has the right form, so neither form nor name may
  // be enough to pass.
  TokenStore other(dir.filePath(QStringLiteral("other.json")));
  const QString foreign = addOrFail(other, QStringLiteral("ci"));

  QString lastCharChanged = secret;
  // Choosing between 'A' and 'B' makes sure the character really changes. 43 characters carry 258
  // bits for a 256-bit secret, so the last one has two spare bits. A secret ending in 'A' becomes
  // one ending in 'B', which differs in the spare bits alone, and it must still be refused: equal
  // decoded bytes are not enough.
  lastCharChanged[lastCharChanged.size() - 1] = lastCharChanged.back() == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  // Covers an empty token, the bare prefix, one character changed, one too few, one too many, no
  // prefix, wrong case, another file's token and a very long input.
  const QList<QByteArray> wrong = {
      {}, "cs_", utf8(lastCharChanged), utf8(secret.chopped(1)), utf8(secret + QLatin1Char('x')),
      utf8(secret.mid(3)), utf8(secret.toUpper()), utf8(foreign), QByteArray(10000, 'a'),
  };
  for (const QByteArray& w : wrong) EXPECT_FALSE(store.check(w)) << w.left(60).toStdString();
  EXPECT_EQ(store.check(utf8(secret)), QStringLiteral("ci"));
}

TEST_F(TokenStoreTest, TheFileHoldsNoSecretAndIsTheOwnersAlone) {
  TokenStore store(path());
#ifndef Q_OS_WIN
  // The umask belongs to the whole process, so it is put back right after the add, before a fatal
  // assertion could leave the test early.
  const mode_t before = ::umask(0);  // a umask that would leave a new file open to everyone
#endif
  const QString secret = addOrFail(store, QStringLiteral("ci"));
#ifndef Q_OS_WIN
  ::umask(before);
  struct stat st{};
  ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  const QByteArray bytes = fileBytes();
  EXPECT_FALSE(bytes.contains(utf8(secret)));
  EXPECT_FALSE(bytes.contains(utf8(secret.mid(3))));  // nor its random part
  // Decodes the random part to its 32 bytes and encodes them in standard base64, where '-' and '_'
  // become '+' and '/' and padding is added. This catches a secret stored in that other spelling,
  // which the two searches above would miss.
  EXPECT_FALSE(bytes.contains(QByteArray::fromBase64(utf8(secret.mid(3)), QByteArray::Base64UrlEncoding).toBase64()));
  EXPECT_TRUE(bytes.contains("\"ci\""));
  EXPECT_TRUE(bytes.contains("\"salt\""));
  EXPECT_TRUE(bytes.contains("\"hash\""));
}

#ifndef Q_OS_WIN
TEST_F(TokenStoreTest, RefusesAFileOthersCanReadOrWrite) {
  TokenStore store(path());
  const QString secret = addOrFail(store, QStringLiteral("ci"));
  const QByteArray before = fileBytes();
  // Read for group and others, read for group, write for others, write for group: a single extra
  // bit is enough for a refusal.
  for (const mode_t mode : {0644, 0640, 0602, 0620}) {
    ASSERT_EQ(::chmod(path().toLocal8Bit().constData(), mode), 0);
    TokenStore fresh(path());
    const auto problem = fresh.load();
    ASSERT_TRUE(problem) << std::oct << mode;
    EXPECT_TRUE(problem->contains(path())) << problem->toStdString();
    // The secret is the right one, but a refused load leaves the store without tokens to match.
    EXPECT_FALSE(fresh.check(utf8(secret)));
    // Nor is it written over.
    EXPECT_TRUE(fresh.add(QStringLiteral("more"), nullptr));
    EXPECT_TRUE(fresh.revoke(QStringLiteral("ci")));
    EXPECT_EQ(fileBytes(), before);
  }
  // With the mode restored the same bytes load again, so the mode alone caused the refusals.
  ASSERT_EQ(::chmod(path().toLocal8Bit().constData(), 0600), 0);
  TokenStore fresh(path());
  ASSERT_FALSE(fresh.load());
  EXPECT_EQ(fresh.check(utf8(secret)), QStringLiteral("ci"));
}
#endif

TEST_F(TokenStoreTest, RefusesADamagedFile) {
  // The accepted lengths are 16 bytes of salt and 32 of hash; the table below tries 15 and 31.
  const QByteArray salt = QByteArray(16, 's').toBase64();
  const QByteArray hash = QByteArray(32, 'h').toBase64();
  // Joins the values in without JSON escaping, so a name with a quote or backslash would break the
  // text by itself.
  auto entry = [&](const QByteArray& name, const QByteArray& s, const QByteArray& h, const QByteArray& created) {
    return "{\"name\":\"" + name + "\",\"salt\":\"" + s + "\",\"hash\":\"" + h + "\",\"created\":\"" + created + "\"}";
  };
  const QByteArray good = entry("ci", salt, hash, "2026-01-02T03:04:05Z");
  auto file = [](const QByteArray& tokens) { return "{\"version\":1,\"tokens\":[" + tokens + "]}"; };
  {
    writeFile(file(good));  // the table's baseline is itself readable
    TokenStore store(path());
    ASSERT_FALSE(store.load());
    ASSERT_EQ(store.list().size(), 1);
    EXPECT_EQ(store.list()[0].created, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
  }
  // The rows go from the outside in: text that isn't a complete JSON object, a missing or
  // different version, tokens that aren't an array of objects, then single bad fields in an
  // otherwise good entry. An absent lastUsed is fine, as the baseline shows, but an unreadable one
  // is not. The last row repeats a good entry, so two tokens share a name.
  const QList<QByteArray> damaged = {
      "",
      "not json",
      "[]",
      "{\"version\":1,\"tokens\":[",
      "{\"tokens\":[]}",
      "{\"version\":2,\"tokens\":[]}",
      "{\"version\":1,\"tokens\":{}}",
      file("1"),
      file(entry("", salt, hash, "2026-01-02T03:04:05Z")),
      file(entry("a b", salt, hash, "2026-01-02T03:04:05Z")),
      file(entry("ci", QByteArray(15, 's').toBase64(), hash, "2026-01-02T03:04:05Z")),
      file(entry("ci", salt, QByteArray(31, 'h').toBase64(), "2026-01-02T03:04:05Z")),
      file(entry("ci", "!!notbase64!!", hash, "2026-01-02T03:04:05Z")),
      file(entry("ci", salt, hash, "yesterday")),
      file("{\"name\":\"ci\",\"salt\":\"" + salt + "\",\"hash\":\"" + hash + "\"}"),
      file("{\"name\":\"ci\",\"salt\":\"" + salt + "\",\"hash\":\"" + hash +
           "\",\"created\":\"2026-01-02T03:04:05Z\",\"lastUsed\":\"soon\"}"),
      file(good + "," + good),
  };
  for (const QByteArray& bytes : damaged) {
    writeFile(bytes);
    TokenStore store(path());
    const auto problem = store.load();
    ASSERT_TRUE(problem) << bytes.toStdString();
    EXPECT_TRUE(problem->contains(path())) << problem->toStdString();
    // Adding must fail as well, because writing the store's own tokens would destroy whatever the
    // damaged file still holds.
    EXPECT_TRUE(store.add(QStringLiteral("new"), nullptr)) << bytes.toStdString();
    EXPECT_EQ(fileBytes(), bytes);  // left as it was
  }
}

TEST_F(TokenStoreTest, NamesAreShortPrintableAndUnique) {
  TokenStore store(path());
  // The limit is 64 characters: 65 are refused here and 64 accepted below. The last name has an
  // ideographic space, so the rule goes beyond ASCII blanks.
  const QStringList refused = {QString(), QString(65, QLatin1Char('n')), QStringLiteral("a b"), QStringLiteral("a\tb"),
                               QStringLiteral("a\nb"), QStringLiteral("a\u0001"), QStringLiteral("a\u3000b")};
  for (const QString& name : refused) {
    EXPECT_FALSE(tokenNameProblem(name).isEmpty()) << name.toStdString();
    // The marker text shows that a refused add leaves the caller's string alone.
    QString secret = QStringLiteral("unchanged");
    EXPECT_TRUE(store.add(name, &secret)) << name.toStdString();
    EXPECT_EQ(secret, QStringLiteral("unchanged"));
  }
  // None of the refused names got as far as creating the file.
  EXPECT_FALSE(QFileInfo::exists(path()));
  for (const QString& name : {QString(64, QLatin1Char('n')), QStringLiteral("构建机-1"), QStringLiteral("a.b@c")})
    addOrFail(store, name);
  QString secret = QStringLiteral("unchanged");
  const auto duplicate = store.add(QStringLiteral("构建机-1"), &secret);
  ASSERT_TRUE(duplicate);
  EXPECT_TRUE(duplicate->contains(QStringLiteral("构建机-1")));
  EXPECT_EQ(secret, QStringLiteral("unchanged"));
  EXPECT_EQ(store.list().size(), 3);
}

TEST_F(TokenStoreTest, UsageIsSavedAndSurvivesAReload) {
  TokenStore cli(path());
  const QString secret = addOrFail(cli, QStringLiteral("ci"));
  TokenStore service(path());
  ASSERT_FALSE(service.load());
  ASSERT_EQ(service.check(utf8(secret)), QStringLiteral("ci"));
  // The 400 milliseconds are there to be lost: the file keeps whole seconds, so 09:30:15.400 comes
  // back as 09:30:15.
  const QDateTime when(QDate(2026, 12, 16), QTime(9, 30, 15, 400), Qt::UTC);
  service.noteUsed(QStringLiteral("ci"), when);
  EXPECT_TRUE(service.usagePending());
  // One minute earlier is 09:29:15; had it replaced the first time, the comparison after the
  // reload would fail.
  service.noteUsed(QStringLiteral("ci"), when.addSecs(-60));  // an older use changes nothing
  ASSERT_FALSE(service.saveUsage());
  EXPECT_FALSE(service.usagePending());

  TokenStore fresh(path());
  ASSERT_FALSE(fresh.load());
  ASSERT_EQ(fresh.list().size(), 1);
  EXPECT_EQ(fresh.list()[0].lastUsed, when.addMSecs(-400));
#ifndef Q_OS_WIN
  struct stat st{};
  ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &st), 0);
  // Saving usage writes the file again, and the new contents must keep the owner-only mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

// The service holds the tokens in memory while captionctl changes the file: saving the usage
// times must neither bring a revoked token back nor drop one added meanwhile.
TEST_F(TokenStoreTest, SavingUsageKeepsWhatCaptionctlChanged) {
  TokenStore cli(path());
  const QString kept = addOrFail(cli, QStringLiteral("kept"));
  const QString gone = addOrFail(cli, QStringLiteral("gone"));
  TokenStore service(path());
  ASSERT_FALSE(service.load());
  ASSERT_EQ(service.check(utf8(gone)), QStringLiteral("gone"));

  // From here the service's memory is out of date: it still has "gone" and knows nothing of
  // "added".
  ASSERT_FALSE(cli.revoke(QStringLiteral("gone")));
  const QString added = addOrFail(cli, QStringLiteral("added"));
  const QDateTime when(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
  service.noteUsed(QStringLiteral("kept"), when);
  service.noteUsed(QStringLiteral("gone"), when);
  // A use noted for a token no longer in the file is dropped without being reported as a problem.
  ASSERT_FALSE(service.saveUsage());

  // No load() comes between: saveUsage() itself brought the service's tokens in line with the
  // file.
  EXPECT_FALSE(service.check(utf8(gone)));
  EXPECT_EQ(service.check(utf8(added)), QStringLiteral("added"));
  TokenStore fresh(path());
  ASSERT_FALSE(fresh.load());
  EXPECT_FALSE(fresh.check(utf8(gone)));
  EXPECT_EQ(fresh.check(utf8(kept)), QStringLiteral("kept"));
  EXPECT_EQ(fresh.check(utf8(added)), QStringLiteral("added"));
  ASSERT_EQ(fresh.list().size(), 2);
  // This time has no milliseconds, so it comes back unchanged.
  EXPECT_EQ(fresh.list()[0].lastUsed, when);
  EXPECT_FALSE(fresh.list()[1].lastUsed.isValid());

  // A token added again under a revoked name is another token: the old use is not its use.
  ASSERT_FALSE(cli.revoke(QStringLiteral("kept")));
  const QString again = addOrFail(cli, QStringLiteral("kept"));
  // The service still means the old "kept" here, so matching by name alone would credit this use
  // to the new token.
  service.noteUsed(QStringLiteral("kept"), when.addSecs(60));
  ASSERT_FALSE(service.saveUsage());
  ASSERT_FALSE(fresh.load());
  EXPECT_FALSE(fresh.check(utf8(kept)));
  EXPECT_EQ(fresh.check(utf8(again)), QStringLiteral("kept"));
  // Index 1 is the new "kept": it was appended after "added", which moved up to 0 when the old one
  // was revoked.
  EXPECT_FALSE(fresh.list()[1].lastUsed.isValid());

  // The file deleted: every token is gone, and saving does not bring them back.
  ASSERT_TRUE(QFile::remove(path()));
  service.noteUsed(QStringLiteral("added"), when);
  // Saving succeeds even with a use pending, since a file that isn't there counts as an empty
  // store.
  ASSERT_FALSE(service.saveUsage());
  EXPECT_FALSE(QFileInfo::exists(path()));
  EXPECT_FALSE(service.check(utf8(added)));
}

TEST(TokenPaths, DefaultIsUnderTheProgramDirectory) {
  // Only the path text is compared, so the directory needn't exist.
  EXPECT_EQ(defaultTokensPath(QStringLiteral("/opt/station")), QStringLiteral("/opt/station/service/tokens.json"));
}
