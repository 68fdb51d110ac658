#pragma once
// The bearer tokens of the station's HTTP API, kept in a JSON file (by default
// service/tokens.json under the program directory).
//
// A token is "cs_" followed by 32 random bytes in base64url without padding. It is shown once,
// when it is made; the file keeps only its name, a random 16-byte salt, SHA-256(salt + token),
// when it was made and when it was last used. The file is written whole (a new file renamed over
// the old one), readable and writable by its owner alone (0600); on POSIX systems a file that
// others could read or write is refused, so are a damaged file and a file too big to be ours.
//
// Every change (add, revoke, saveUsage) takes the file's lock, reads the file again and changes
// what is on disk, so that captionctl and a running service never undo each other's work: a
// token revoked by captionctl stays revoked when the service saves its usage times.
//
// Threads: a TokenStore is not shared between threads. The service keeps one on its HTTP
// thread and calls everything (check, noteUsed, saveUsage, load) from that thread alone.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace caption::service {

// What `token list` shows of a token: never its secret.
struct TokenInfo {
  QString name;
  QDateTime created;   // UTC
  QDateTime lastUsed;  // UTC; invalid when the token was never used
};

// The prefix every token starts with.
inline constexpr char kTokenPrefix[] = "cs_";

// service/tokens.json under `programDir`.
QString defaultTokensPath(const QString& programDir);

// The problem with `name` as a token's name (empty when it is fine): 1..64 printable
// characters, no spaces or control characters.
QString tokenNameProblem(const QString& name);

class TokenStore {
 public:
  explicit TokenStore(QString path);

  // Reads the file again. A missing file is an empty store. Returns the problem (the store keeps
  // what it held) or nullopt. Usage times noted and not yet saved are kept.
  std::optional<QString> load();

  // Makes a new token called `name`, writes the file (creating it and its folder when missing)
  // and hands the secret to `secretOut`. Returns the problem (a name already taken, a name
  // tokenNameProblem refuses, a damaged file, a failed write) or nullopt.
  std::optional<QString> add(const QString& name, QString* secretOut);

  // Removes the token `name` from the file. Returns the problem (no such token, a damaged file,
  // a failed write) or nullopt.
  std::optional<QString> revoke(const QString& name);

  // The tokens as last read or written, in the order they were made.
  QList<TokenInfo> list() const;

  // The name of the token `presented` is, or nullopt. Every stored token is compared, each in
  // constant time, whichever matches.
  std::optional<QString> check(QByteArrayView presented) const;

  // Records in memory that `name` was used at `when`; saveUsage() writes it.
  void noteUsed(const QString& name, const QDateTime& when);
  // Whether noted uses wait to be written.
  bool usagePending() const { return usagePending_; }
  // Writes the noted uses (when there are any) into the file, and takes over the tokens made or
  // revoked there meanwhile. Meant to be called on a timer, e.g. once a minute. Returns the
  // problem or nullopt.
  std::optional<QString> saveUsage();

  QString path() const { return path_; }

  // One stored token (public for the file's reader and writer).
  struct Entry {
    QString name;
    QByteArray salt;  // 16 bytes
    QByteArray hash;  // SHA-256(salt + token), 32 bytes
    QDateTime created;
    QDateTime lastUsed;
  };

 private:
  struct Disk {
    QList<Entry> entries;
    std::optional<QString> problem;
  };
  Disk read() const;
  std::optional<QString> write(const QList<Entry>& entries) const;
  // Runs `change` on the file's current tokens under the file's lock and writes the result;
  // `change` returns a problem to stop without writing.
  template <typename Change>
  std::optional<QString> update(Change change);
  // `fresh` from the file with the newer usage times of what the store held.
  void takeOver(QList<Entry> fresh);

  QString path_;
  QList<Entry> entries_;
  bool usagePending_ = false;
};

}  // namespace caption::service
