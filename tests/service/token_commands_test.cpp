// captionctl token add|list|revoke, run in-process as captionctl's main runs it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "service/tokens.h"
#include "tools/captionctl.h"

namespace {

// Runs captionctl's token commands inside the test process and compares exit status, printed text
// and the token file left on disk. captionctl() hands runCaptionctl two temporary files as its
// streams and reads them back into a CtlRun, while the fixture's token() points the command at a
// fresh program directory. Tests then open the same file with a TokenStore, so what the command
// printed is checked against what the store accepts. A store sees a command's change after its
// next load(). The global environment holds the QCoreApplication while the tests run.
class CoreApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication keeps references to argc and argv, so both must outlive SetUp; static
    // storage gives them that.
    static int argc = 1;
    static char name[] = "service_core_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};

// The call runs during static initialization, before the tests start. GoogleTest takes ownership
// of the pointer, so nothing here deletes it; the variable exists to make the call happen.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Takes over f and closes it, so the stream can't be used afterwards. The rewind is needed because
// writing left the position at the end.
QString readAll(FILE* f) {
  std::rewind(f);
  QByteArray bytes;
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, f)) bytes.append(buffer, qsizetype(n));
  std::fclose(f);
  return QString::fromUtf8(bytes);
}

struct CtlRun {
  // Stays -1 if the command never ran, which no test takes for one of the expected statuses 0, 1
  // and 2.
  int status = -1;
  QString out;
  QString err;
};

// captionctl with `args`, standard output and error caught in temporary files.
CtlRun captionctl(const QStringList& args) {
  caption::CliStreams streams;
  streams.out = std::tmpfile();
  streams.err = std::tmpfile();
  CtlRun r;
  // ADD_FAILURE records the failure without returning, since the fatal ASSERT macros can't be used
  // in a function that returns a value.
  if (streams.out == nullptr || streams.err == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return r;
  }
  // The program name goes first, as in argv, so the real arguments start at index 1.
  r.status = caption::runCaptionctl(QStringList{QStringLiteral("captionctl")} + args, streams);
  r.out = readAll(streams.out);
  r.err = readAll(streams.err);
  return r;
}

class TokenCommands : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // The command in the program directory `dir`, the token file at its default place.
  CtlRun token(const QStringList& args) {
    return captionctl(QStringList{QStringLiteral("--program-dir"), dir.path(), QStringLiteral("token")} + args);
  }
  // Spelled out instead of asking defaultTokensPath, so a changed default location makes these
  // tests fail.
  QString defaultFile() const { return dir.filePath(QStringLiteral("service/tokens.json")); }
  // GoogleTest builds a new fixture for each test, so no tokens carry over; the directory is
  // removed with it.
  QTemporaryDir dir;
};

// The secret `token add` printed.
QString secretOf(const CtlRun& r) {
  // 32 random bytes are 256 bits, and at 6 bits a character that takes 43 characters without
  // padding. If the text doesn't match, the capture is empty and the test goes on with an empty
  // secret.
  const auto m = QRegularExpression(QStringLiteral("^令牌已创建：(cs_[A-Za-z0-9_-]{43})（只显示这一次）\n$")).match(r.out);
  EXPECT_TRUE(m.hasMatch()) << r.out.toStdString();
  return m.captured(1);
}

}  // namespace

TEST_F(TokenCommands, AddListRevoke) {
  CtlRun r = token({QStringLiteral("list")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("没有令牌\n"));
  EXPECT_FALSE(QFileInfo::exists(defaultFile()));  // listing makes no file

  r = token({QStringLiteral("add"), QStringLiteral("ci")});
  ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
  const QString ci = secretOf(r);
  r = token({QStringLiteral("add"), QStringLiteral("前台")});
  ASSERT_EQ(r.status, 0);
  const QString desk = secretOf(r);

  // The file was made, with its folder, at the default place; it knows the printed tokens.
  ASSERT_TRUE(QFileInfo::exists(defaultFile()));
#ifndef Q_OS_WIN
  struct stat st{};
  ASSERT_EQ(::stat(defaultFile().toLocal8Bit().constData(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
  caption::service::TokenStore store(defaultFile());
  // load() returns a problem if there is one, so a false result means the file was read.
  ASSERT_FALSE(store.load());
  EXPECT_EQ(store.check(ci.toUtf8()), QStringLiteral("ci"));
  EXPECT_EQ(store.check(desk.toUtf8()), QStringLiteral("前台"));

  r = token({QStringLiteral("list")});
  EXPECT_EQ(r.status, 0);
  // Skipping empty parts drops the piece after the final newline, so two tokens give exactly two
  // lines.
  const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
  // A row that doesn't match yields an empty capture, so the name comparisons below also catch a
  // wrong layout.
  const QRegularExpression row(QStringLiteral("^(\\S+)\t创建: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t最近使用: 从未使用$"));
  EXPECT_EQ(row.match(lines[0]).captured(1), QStringLiteral("ci")) << lines[0].toStdString();
  EXPECT_EQ(row.match(lines[1]).captured(1), QStringLiteral("前台")) << lines[1].toStdString();
  // mid(3) cuts off "cs_", so printing just the random part would be caught too.
  EXPECT_FALSE(r.out.contains(ci.mid(3)));
  EXPECT_FALSE(r.out.contains(desk.mid(3)));

  r = token({QStringLiteral("revoke"), QStringLiteral("ci")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, QStringLiteral("令牌 \"ci\" 已吊销\n"));
  // The store still holds both tokens from its first load; without reloading, the revoked one
  // would pass.
  ASSERT_FALSE(store.load());
  EXPECT_FALSE(store.check(ci.toUtf8()));
  EXPECT_EQ(store.check(desk.toUtf8()), QStringLiteral("前台"));
  r = token({QStringLiteral("list")});
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("前台\t"))) << r.out.toStdString();
  EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1);
}

TEST_F(TokenCommands, RefusalsSayWhyAndExitWithOne) {
  ASSERT_EQ(token({QStringLiteral("add"), QStringLiteral("ci")}).status, 0);
  // The bytes are kept to show at the end that refused commands left the file unchanged.
  const QByteArray before = [&] {
    QFile f(defaultFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  struct Row {
    QStringList args;
    QString says;
  };
  // Refusals print their reason on standard output and exit with 1, unlike usage errors, which go
  // to standard error with 2.
  const Row rows[] = {
      {{QStringLiteral("add"), QStringLiteral("ci")}, QStringLiteral("已有名为 \"ci\" 的令牌，未创建\n")},
      {{QStringLiteral("add"), QStringLiteral("a b")}, QStringLiteral("令牌名称不能含空格或控制字符\n")},
      {{QStringLiteral("revoke"), QStringLiteral("nobody")}, QStringLiteral("没有名为 \"nobody\" 的令牌\n")},
  };
  for (const Row& row : rows) {
    const CtlRun r = token(row.args);
    EXPECT_EQ(r.status, 1) << row.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(r.out, row.says);
  }
  QFile f(defaultFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(TokenCommands, UsageErrorsExitWithTwo) {
  // In order: no subcommand, a missing name twice, an argument too many twice, and an unknown
  // subcommand.
  const QList<QStringList> rows = {
      {}, {QStringLiteral("add")}, {QStringLiteral("revoke")}, {QStringLiteral("list"), QStringLiteral("x")},
      {QStringLiteral("add"), QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("rename"), QStringLiteral("a")},
  };
  for (const QStringList& args : rows) {
    const CtlRun r = token(args);
    EXPECT_EQ(r.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("captionctl: token"))) << r.err.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(defaultFile()));
}

TEST_F(TokenCommands, TokensOptionNamesTheFile) {
  // The folder doesn't exist yet and the name has a space, so add must create the one and keep the
  // other whole.
  const QString file = dir.filePath(QStringLiteral("elsewhere/my tokens.json"));
  CtlRun r = token({QStringLiteral("add"), QStringLiteral("--tokens"), file, QStringLiteral("ci")});
  ASSERT_EQ(r.status, 0) << r.out.toStdString();
  const QString secret = secretOf(r);
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(defaultFile()));
  caption::service::TokenStore store(file);
  ASSERT_FALSE(store.load());
  EXPECT_EQ(store.check(secret.toUtf8()), QStringLiteral("ci"));

  r = token({QStringLiteral("list"), QStringLiteral("--tokens"), file});
  EXPECT_TRUE(r.out.startsWith(QStringLiteral("ci\t"))) << r.out.toStdString();
  r = token({QStringLiteral("list")});
  // Without the option the default place is read again, and the token added elsewhere doesn't show
  // there.
  EXPECT_EQ(r.out, QStringLiteral("没有令牌\n"));
  r = token({QStringLiteral("revoke"), QStringLiteral("--tokens"), file, QStringLiteral("ci")});
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(store.load());
  EXPECT_TRUE(store.list().isEmpty());

#ifndef Q_OS_WIN
  // A file others may read is refused by name, and so the list fails.
  ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0644), 0);
  r = token({QStringLiteral("list"), QStringLiteral("--tokens"), file});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.contains(file)) << r.out.toStdString();
#endif
}
