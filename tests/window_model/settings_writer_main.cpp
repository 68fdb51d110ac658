// settings_writer: writes the station's settings files into a program directory, for the
// crash test that kills it in the middle of its writes.
//
//   settings_writer DIR old|new   writes that content set once and exits 0
//   settings_writer DIR loop      prints "writing" and then writes old, new, old, ... until killed
//
// Each set goes through the station's own writers: WriteSaveFile and writeText for the
// one-value files, saveAtShutdown for the picture panel, the layout, the send mode, the drafts
// and the picture text. Exit status 2 for a usage error, 1 when a write reported failure.
#include <QString>
#include <cstdio>
#include <cstring>

#include "link/memory_line.h"
#include "window_model/context.h"
#include "window_model/startup.h"
#include "support/recording_operator.h"

namespace {

using caption::Context;
using caption::SaveFiles;
using caption::Station;

// Makes `station` hold content set `which` (0 old, 1 new): every written file differs between
// the two sets, and the new drafts are long enough to need several write calls' worth of bytes.
void fill(Station& station, int which) {
  const bool isNew = which == 1;
  station.Combo8 = isNew ? 5 : 2;
  station.Text4 = isNew ? QStringLiteral("321") : QStringLiteral("12");
  station.Frame12.Text12 = isNew ? QStringLiteral("48") : QStringLiteral("24");
  station.Frame12.Text9 = isNew ? QStringLiteral("100") : QStringLiteral("470");
  station.RichTextBox4 = isNew ? QStringLiteral("新的图片文字\r\n第二行") : QStringLiteral("旧图片文字");
  for (int mode = 0; mode < 4; ++mode) {
    const auto m = static_cast<size_t>(mode);
    station.DraftSent[m] = true;
    station.EditorDraft[m] = isNew ? QStringLiteral("新稿%1：").arg(mode) + QString(3000, QChar(0x5B57))
                                   : QStringLiteral("旧稿%1").arg(mode);
  }
}

bool writeSet(Context& ctx, int which) {
  fill(ctx.station, which);
  const bool isNew = which == 1;
  ctx.files.WriteSaveFile(QStringLiteral("BTL"), isNew ? QStringLiteral("5") : QStringLiteral("3"));
  ctx.files.WriteSaveFile(QStringLiteral("Gb_Dl_Dz"), isNew ? QStringLiteral("2") : QStringLiteral("0"));
  const bool com = ctx.files.writeText(QStringLiteral("COM.TXT"), isNew ? QStringLiteral("4") : QStringLiteral("1"));
  caption::saveAtShutdown(ctx);
  return com;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: settings_writer DIR old|new|loop\n", stderr);
    return 2;
  }
  caption::VirtualClock clock;
  caption::MemoryLine line{clock};
  caption::testing::RecordingOperator op{&clock};
  caption::LineWorker worker{line, clock, caption::LineWorker::Mode::Inline, &op};
  SaveFiles files{QString::fromLocal8Bit(argv[1])};
  Station station;
  Context ctx{station, worker, op, files, {}};

  const char* mode = argv[2];
  if (std::strcmp(mode, "old") == 0) return writeSet(ctx, 0) ? 0 : 1;
  if (std::strcmp(mode, "new") == 0) return writeSet(ctx, 1) ? 0 : 1;
  if (std::strcmp(mode, "loop") != 0) return 2;
  std::fputs("writing\n", stdout);
  std::fflush(stdout);
  for (int i = 1;; i ^= 1)
    if (!writeSet(ctx, i)) return 1;
}
