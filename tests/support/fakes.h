// Fakes of the player's ports for tests: they record what the player asked for and let
// the test decide what the outside world answers. Header-only; UI thread of the test.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "player/player_context.h"

namespace lyran::test {

// A sequencer whose plays end when the test says so. Notices are queued as the real
// device posts them and reach the player only in DeliverNotices(), i.e. after the
// handler that caused them has returned.
class FakeSequencerDevice : public SequencerDevice {
 public:
  void SetFileName(const std::string& path) override { fileName_ = path; }
  std::string FileName() const override { return fileName_; }
  void Open() override {
    Close();
    log.push_back("Open " + fileName_);
    if (onOpen) onOpen();
    if (failOpen) throw DeviceError("open failed: " + fileName_);
    mode_ = DeviceMode::Stopped;
    openFile = fileName_;
  }
  void Play() override {
    RequireOpen();
    log.push_back("Play");
    if (failPlay) throw DeviceError("play failed");
    CommandDone();
    mode_ = DeviceMode::Playing;
  }
  void RequestNotice() override { noticeRequested_ = true; }
  void Pause() override {
    RequireOpen();
    log.push_back("Pause");
    CommandDone();
    mode_ = DeviceMode::Paused;
  }
  void Stop() override {
    RequireOpen();
    log.push_back("Stop");
    CommandDone();
    mode_ = DeviceMode::Stopped;
  }
  void Close() override {
    if (mode_ == DeviceMode::NotOpen) return;
    log.push_back("Close");
    CommandDone();
    mode_ = DeviceMode::NotOpen;
    openFile.clear();
  }
  DeviceMode Mode() const override { return mode_; }

  // The playing file ran to its end.
  void FinishPlay() {
    if (mode_ != DeviceMode::Playing) return;
    mode_ = DeviceMode::Stopped;
    if (noticeRequested_) pending_++;
    noticeRequested_ = false;
  }
  // Hands the queued notices to the player, one at a time, as the event loop would.
  void DeliverNotices() {
    while (pending_ > 0) {
      --pending_;
      DeliverNotice();
    }
  }
  int PendingNotices() const { return pending_; }
  // Ends the current play and delivers what follows, until nothing is pending.
  void FinishAndDeliver() {
    FinishPlay();
    DeliverNotices();
  }

  std::vector<std::string> log;
  std::string openFile;
  bool failOpen = false;
  std::function<void()> onOpen;   // runs inside Open, as the SoundFont's wait runs timers
  bool failPlay = false;   // the file opens, but no sound can be made

 private:
  void RequireOpen() const {
    if (mode_ == DeviceMode::NotOpen) throw NotOpenError();
  }
  // A command that ends a play for which a notice was requested posts that notice.
  void CommandDone() {
    if (noticeRequested_ && mode_ == DeviceMode::Playing) pending_++;
    noticeRequested_ = false;
  }
  std::string fileName_;
  DeviceMode mode_ = DeviceMode::NotOpen;
  bool noticeRequested_ = false;
  int pending_ = 0;
};

class FakeVolumeDevice : public VolumeDevice {
 public:
  int NumDevs() override { return devices; }
  bool GetVolume(unsigned id, uint32_t& v) override {
    v = current;
    return static_cast<int>(id) == readableId;
  }
  bool SetVolume(unsigned id, uint32_t v) override {
    if (failSet) return false;
    sets.emplace_back(id, v);
    current = v;
    return true;
  }
  int devices = 1;
  int readableId = 0;
  bool failSet = false;
  uint32_t current = 0;
  std::vector<std::pair<unsigned, uint32_t>> sets;
};

class FakeClock : public Clock {
 public:
  int CurrentHour() override { return hour; }
  uint32_t TimeOfDaySeed() override { return seed; }
  int hour = 12;
  uint32_t seed = 1;
};

// Scripted answers first, then a small deterministic generator.
class FakeRandom : public RandomSource {
 public:
  void Reseed(uint32_t seed) override {
    state = seed;
    reseeds++;
  }
  int Below(int n) override {
    if (!script.empty()) {
      int v = script.front();
      script.pop_front();
      return v % n;
    }
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
  std::deque<int> script;
  uint32_t state = 1;
  int reseeds = 0;
};

class FakeTimer : public Timer {
 public:
  void SetInterval(int ms) override { interval = ms; }
  int Interval() const override { return interval; }
  void SetEnabled(bool on) override { enabled = on; }
  bool Enabled() const override { return enabled; }
  // Would the real timer fire now?
  bool Armed() const { return enabled && interval > 0; }
  int interval = 0;
  bool enabled = false;
};

class FakeMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text) override {
    shown.push_back(text);
    if (onShow) onShow();
  }
  std::vector<std::string> shown;
  std::function<void()> onShow;   // runs "inside" the box, like a nested event loop
};

class FakeMainView : public MainView {
 public:
  void ShowDisplayText(const std::string& text, int kind) override {
    std::string t = text;
    static const std::string marks = "!1 !2 !3 ";
    if (marks.find(t.substr(0, 3)) != std::string::npos) t = t.size() > 3 ? t.substr(3) : "";
    caption = t;
    remoteCaption = t;
    if (kind >= 0 && kind <= 2) this->kind = kind;
    displays.emplace_back(t, kind);
  }
  void ClearDisplayCaption() override { caption.clear(); }
  void ShowIntroPlayEnd() override { caption = ".. Intro Play End"; }
  void ShowModeLetter() override { modeLetterShown++; }
  void SetPlayPicture(bool on) override { playOn = on; }
  void SetPausePicture(bool on) override { pauseOn = on; }
  void ShowVolumeImages(bool visible) override { volumeImages = visible; }
  bool VolumeImagesVisible() const override { return volumeImages; }
  std::string caption = " presented by N-Kei";
  std::string remoteCaption;
  int kind = 0;
  std::vector<std::pair<std::string, int>> displays;
  int modeLetterShown = 0;
  bool playOn = false, pauseOn = false, volumeImages = false;
};

class FakePlayListView : public PlayListView {
 public:
  void ClearLines() override { lines.clear(); }
  void ShowQueueLines(const StringList& queue, QueueLineForm form) override {
    lines.clear();
    for (int row = 0; row < queue.Count(); ++row) lines.push_back(QueueDisplayLine(form, row, queue[row]));
  }
  void SetCaption(const std::string& c) override { caption = c; }
  void SetPositionText(const std::string& t) override { position = t; }
  void SelectRow(int row) override { selected = row; }
  void SetDocumentButtons(bool t, bool d) override {
    txt = t;
    doc = d;
  }
  void ShowAndRaise() override { shown = true; }
  void HideWindow() override { shown = false; }
  void MoveTo(int l, int t) override {
    left = l;
    top = t;
  }
  void SetWidthBar(int p) override { widthBar = p; }
  void ArmCloseTimer(int ms) override { closeTimerMs = ms; }
  void DisableCloseTimer() override { closeTimerMs = 0; }
  std::vector<std::string> lines;
  std::string caption, position;
  int selected = -1;
  bool txt = false, doc = false, shown = false;
  int left = 0, top = 0, widthBar = 0, closeTimerMs = 0;
};

class FakeDirectoryChooser : public DirectoryChooser {
 public:
  explicit FakeDirectoryChooser(AppState& st) : st_(st) {}
  void ChooseDirectory() override {
    calls++;
    st_.DirectoryChoice = answer;
  }
  std::string answer;   // empty: cancelled
  int calls = 0;

 private:
  AppState& st_;
};

class FakeArtistChooser : public ArtistChooser {
 public:
  void ShowArtistDialog() override {
    calls++;
    if (onShow) onShow();
  }
  std::function<void()> onShow;   // what the user does in the dialog
  int calls = 0;
};

// All fakes together, with the context the player's routines take.
struct FakeWorld {
  AppState st;
  FakeSequencerDevice device;
  FakeVolumeDevice volume;
  FakeMainView main;
  FakePlayListView view;
  FakeMessages messages;
  FakeRandom random;
  FakeClock clock;
  FakeDirectoryChooser directories{st};
  FakeArtistChooser artists;
  ArtistLists artistLists;
  FakeTimer openTimer;
  FakeTimer introTimer;
  PlayerContext ctx{st, device, volume, main, view, messages, random, clock,
                    directories, artists, artistLists, openTimer, introTimer};
};

}  // namespace lyran::test
