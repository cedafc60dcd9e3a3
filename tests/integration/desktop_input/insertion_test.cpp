// Pasting and typing into real targets (a GTK text area, xterm), and the
// user's clipboard given back afterwards — text, image, or nothing — unless
// the user copied something else meanwhile.

#include "clipboard_owner.hpp"
#include "desktop_fixture.hpp"
#include "stalled_clipboard_owner.hpp"

namespace ulo::test {
namespace {

const std::string dictated = "Élève à Noël : 12,50 € « ok »";

// A 1×1 PNG, as an image editor would put it on the clipboard.
const std::string png_image = [] {
  const unsigned char bytes[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
    0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xc9, 0xfe, 0x92,
    0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
  };
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

class InsertionTest : public DesktopInputTest {
 protected:
  void paste(const std::string& text) {
    const auto snapshot = input_->clipboard_snapshot();
    ASSERT_TRUE(snapshot) << snapshot.error();
    const auto pasted = input_->paste_text(text, *snapshot);
    ASSERT_TRUE(pasted) << pasted.error().message;
  }

  // A text window showing `text`, all of it selected by the user.
  TargetWindow window_with_selection(const std::string& text) {
    auto target = open_text_window();
    EXPECT_TRUE(input_->type_text(text, 0));
    EXPECT_TRUE(eventually([&] { return target.text() == text; }));
    select_all();
    return target;
  }
};

TEST_F(InsertionTest, PasteReachesTheTextAreaAndTheClipboardComesBack) {
  put_on_clipboard("le presse-papiers de l'utilisateur");
  const auto target = open_text_window();
  paste(dictated);
  EXPECT_TRUE(eventually([&] { return target.text() == dictated; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard() == "le presse-papiers de l'utilisateur"; }, 2s)) << clipboard();
}

TEST_F(InsertionTest, PasteIntoATerminalUsesItsPasteKey) {
  put_on_clipboard("avant");
  const auto target = open_terminal();
  paste(dictated);
  EXPECT_TRUE(eventually([&] { return target.text() == dictated; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard() == "avant"; }, 2s)) << clipboard();
}

TEST_F(InsertionTest, AnImageOnTheClipboardIsGivenBack) {
  put_on_clipboard(png_image, "image/png");
  const auto target = open_text_window();
  paste(dictated);
  EXPECT_TRUE(eventually([&] { return target.text() == dictated; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard("image/png") == png_image; }, 2s));
}

TEST_F(InsertionTest, AnEmptyClipboardStaysEmpty) {
  const auto target = open_text_window();
  paste(dictated);
  EXPECT_TRUE(eventually([&] { return target.text() == dictated; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard().empty(); }, 2s)) << clipboard();
}

TEST_F(InsertionTest, LargeTextsGoAcrossInIncrements) {
  std::string large;
  while (large.size() < 600'000) large += dictated + "\n";
  put_on_clipboard("avant");
  const auto target = open_text_window();
  paste(large);
  EXPECT_TRUE(eventually([&] { return target.text() == large; }, 15s)) << target.text().size() << " bytes";
  EXPECT_TRUE(eventually([&] { return clipboard() == "avant"; }, 2s));
  // And a large clipboard is read back whole.
  put_on_clipboard(large);
  const auto read = input_->clipboard_text();
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(**read, large);
}

TEST_F(InsertionTest, AClipboardChangedMeanwhileIsNotOverwritten) {
  put_on_clipboard("ancien");
  const auto snapshot = input_->clipboard_snapshot();
  ASSERT_TRUE(snapshot);
  // Nothing focused asks for the text, so the restore waits for its time limit.
  ASSERT_TRUE(input_->paste_text(dictated, *snapshot));
  put_on_clipboard("copié entre-temps");
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(clipboard(), "copié entre-temps");
}

TEST_F(InsertionTest, ASnapshotTakenBeforeANewerCopyGivesBackTheNewerOne) {
  put_on_clipboard("ancien");
  const auto snapshot = input_->clipboard_snapshot();
  ASSERT_TRUE(snapshot);
  put_on_clipboard("plus récent");
  const auto target = open_text_window();
  ASSERT_TRUE(input_->paste_text(dictated, *snapshot));
  EXPECT_TRUE(eventually([&] { return target.text() == dictated; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard() == "plus récent"; }, 2s)) << clipboard();
}

TEST_F(InsertionTest, TypingGivesTheSameTextByteForByte) {
  const std::string text = dictated + " ÀÇÜœŒ—’ß 😀\nfin";
  const auto target = open_text_window();
  ASSERT_TRUE(input_->type_text(text, 0));
  EXPECT_TRUE(eventually([&] { return target.text() == text; })) << target.text();
}

// Two dictations close together: the second starts while the first one's
// restore still waits, with our own text on the clipboard. The user's
// clipboard must come back after the last paste, not our first text.
TEST_F(InsertionTest, PastesInQuickSuccessionGiveTheUsersClipboardBack) {
  put_on_clipboard("le vrai presse-papiers");
  const auto target = open_text_window();
  paste("un ");
  ASSERT_TRUE(eventually([&] { return target.text() == "un "; }, 5s)) << target.text();
  paste("deux");
  EXPECT_TRUE(eventually([&] { return target.text() == "un deux"; })) << target.text();
  EXPECT_TRUE(eventually([&] { return clipboard() == "le vrai presse-papiers"; }, 3s)) << clipboard();
  // Command mode right after a dictation sees the user's clipboard too.
  paste(" trois");
  ASSERT_TRUE(eventually([&] { return target.text() == "un deux trois"; })) << target.text();
  const auto saved = input_->clipboard_snapshot();
  ASSERT_TRUE(saved);
  ASSERT_TRUE(input_->set_clipboard_text("__sentinel__"));
  ASSERT_TRUE(input_->restore_clipboard(*saved));
  EXPECT_TRUE(eventually([&] { return clipboard() == "le vrai presse-papiers"; }, 3s)) << clipboard();
}

// A clipboard manager fetches every new clipboard at once, before the paste
// chord has gone out: only a fetch after the chord counts as the target's.
TEST_F(InsertionTest, AFetchBeforeThePasteChordDoesNotStartTheRestore) {
  put_on_clipboard("à rendre");
  auto owner = platform::x11::ClipboardOwner::start(display_name());
  ASSERT_TRUE(owner) << owner.error();
  const auto offer = (*owner)->offer(platform::x11::text_entries("dicté"));
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_EQ(clipboard(), "dicté");  // the manager's fetch
  const auto snapshot = platform::ClipboardSnapshot{{{"UTF8_STRING", "à rendre"}}, 0};
  (*owner)->restore_after_fetch(*offer, snapshot, std::chrono::steady_clock::now(), 50ms, 10s);
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(clipboard(), "dicté") << "restored on a fetch made before the paste";
  // The target's fetch, after the chord. Every read here is a fetch too, and
  // each one starts the grace anew: reads spaced wider than the grace leave
  // the restore its quiet moment.
  EXPECT_TRUE(eventually(
      [&] {
        std::this_thread::sleep_for(150ms);
        return clipboard() == "à rendre";
      },
      8s))
      << clipboard();
}

TEST_F(InsertionTest, SelectionCaptureLeavesAnEmptyClipboardEmpty) {
  const auto target = window_with_selection("sélection");
  const auto saved = input_->clipboard_snapshot();
  ASSERT_TRUE(saved);
  ASSERT_TRUE(saved->entries.empty());
  ASSERT_TRUE(input_->set_clipboard_text("__sentinel__"));
  ASSERT_TRUE(input_->send_copy_chord());
  ASSERT_TRUE(eventually([&] { return clipboard() == "sélection"; }));
  ASSERT_TRUE(input_->restore_clipboard(*saved));
  EXPECT_TRUE(eventually([&] { return clipboard().empty(); })) << clipboard();
}

// An owner that lists types but never hands any over (a stalled program)
// costs a snapshot a bounded time, not a second per type.
TEST_F(InsertionTest, ASnapshotOfAStalledClipboardIsBoundedAsAWhole) {
  StalledClipboardOwner stalled(display_name(), 8);
  const auto started = std::chrono::steady_clock::now();
  const auto snapshot = input_->clipboard_snapshot();
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->entries.empty());
  EXPECT_LT(took, 1s) << "the snapshot waited for each type in turn";
}

// Its content is gone once the text is on the clipboard: giving back the
// empty snapshot would leave the user nothing at all.
TEST_F(InsertionTest, AClipboardThatCouldNotBeReadKeepsTheText) {
  StalledClipboardOwner stalled(display_name(), 2);
  const auto snapshot = input_->clipboard_snapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->unread);
  ASSERT_TRUE(input_->set_clipboard_text(dictated));
  ASSERT_TRUE(input_->restore_clipboard(*snapshot));
  EXPECT_EQ(clipboard(), dictated);
}

TEST_F(InsertionTest, TypingNeverSendsAReturnToATerminal) {
  const auto target = open_terminal();
  ASSERT_TRUE(input_->type_text("rm -rf x\nÉté\t\x01!", 2));
  EXPECT_TRUE(eventually([&] { return target.text() == "rm -rf x Été !"; })) << target.text();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(target.text(), "rm -rf x Été !");
}

TEST_F(InsertionTest, TypingIntoATerminalKeepsAccentsAndCapitals) {
  const auto target = open_terminal();
  ASSERT_TRUE(input_->type_text(dictated, 2));
  EXPECT_TRUE(eventually([&] { return target.text() == dictated; })) << target.text();
}

TEST_F(InsertionTest, SelectionCaptureCopiesAndRestores) {
  const auto target = window_with_selection("sélection");
  put_on_clipboard("à garder");
  const auto saved = input_->clipboard_snapshot();
  ASSERT_TRUE(saved);
  ASSERT_TRUE(input_->set_clipboard_text("__sentinel__"));
  EXPECT_EQ(clipboard(), "__sentinel__");
  ASSERT_TRUE(input_->send_copy_chord());
  EXPECT_TRUE(eventually([&] {
    const auto text = input_->clipboard_text();
    return text && *text == std::optional<std::string>("sélection");
  }));
  ASSERT_TRUE(input_->restore_clipboard(*saved));
  EXPECT_EQ(clipboard(), "à garder");
}

// Command mode copies the selection while its shortcut is still held: the
// held modifier must not turn the copy into another chord, and it is still
// down afterwards, as the user's hand still holds it.
TEST_F(InsertionTest, CopyWorksWhileTheUserHoldsAModifier) {
  const auto target = window_with_selection("tenu");
  for (const KeySym held : {XK_Alt_L, XK_Alt_R, XK_Shift_R}) {
    SCOPED_TRACE(XKeysymToString(held));
    ASSERT_TRUE(input_->set_clipboard_text("__sentinel__"));
    user_key(held, true);
    ASSERT_TRUE(input_->send_copy_chord());
    EXPECT_TRUE(eventually([&] {
      const auto text = input_->clipboard_text();
      return text && *text == std::optional<std::string>("tenu");
    }));
    char keys[32] = {};
    XQueryKeymap(user_, keys);
    const KeyCode code = XKeysymToKeycode(user_, held);
    EXPECT_TRUE(keys[code / 8] & (1 << (code % 8))) << "the held key was left released";
    user_key(held, false);
    EXPECT_EQ(target.text(), "tenu");
  }
}

TEST_F(InsertionTest, ReportsTheServersKeyExtensions) {
  EXPECT_TRUE(input_->can_synthesise_keys());
  EXPECT_TRUE(input_->can_observe_keys());
}

}  // namespace
}  // namespace ulo::test
