// The listeners of one event (a table closing, a window closing, a program ending) and the
// handlers of one event that one of them takes (a tool's press in a map window): each layer
// that wants it adds its own function, and the layer that tells of the event calls them. No
// function can keep another from being called, as a chain of saved hooks could when one
// handler forgot to call the one it had replaced.
#pragma once

namespace cv {

// The functions of one event, in the order they were added. Adding a function already in
// the list does nothing (an install run twice adds it once). A function may add or remove
// functions while it is being called: one removed then is not called after its removal; one
// added then is first called at the next event.
//
// A fixed array, so that it needs no constructor or destructor: a list defined at namespace
// scope is whole before any code runs and stays whole while the process ends.
template <typename Function>
class CallbackSlots {
 public:
  static constexpr int kCapacity = 32;

  constexpr CallbackSlots() = default;
  CallbackSlots(const CallbackSlots &) = delete;
  CallbackSlots &operator=(const CallbackSlots &) = delete;

  // Adds the function at the end; false when it was there already, is null or the list is full.
  bool Add(Function f) {
    if (!f || Contains(f) || count_ >= kCapacity) return false;
    slots_[count_++] = f;
    return true;
  }

  // Takes the function out; false when it was not in the list.
  bool Remove(Function f) {
    for (int i = 0; i < count_; ++i) {
      if (!f || slots_[i] != f) continue;
      if (calling_ > 0) {
        slots_[i] = nullptr;  // closed up when the outermost call ends
        holes_ = true;
      } else {
        Close(i);
      }
      return true;
    }
    return false;
  }

  bool Contains(Function f) const {
    for (int i = 0; i < count_; ++i)
      if (f && slots_[i] == f) return true;
    return false;
  }

  // The number of functions added and not removed.
  int Count() const {
    int n = 0;
    for (int i = 0; i < count_; ++i) n += slots_[i] != nullptr;
    return n;
  }

 protected:
  // Marks a call under way; the functions at [0, the count returned) are those to call.
  int BeginCall() {
    ++calling_;
    return count_;
  }
  Function At(int i) const { return slots_[i]; }
  void EndCall() {
    if (--calling_ > 0 || !holes_) return;
    holes_ = false;
    for (int i = count_ - 1; i >= 0; --i)
      if (!slots_[i]) Close(i);
  }

 private:
  void Close(int i) {
    for (int j = i + 1; j < count_; ++j) slots_[j - 1] = slots_[j];
    slots_[--count_] = nullptr;
  }

  Function slots_[kCapacity] = {};
  int count_ = 0;
  int calling_ = 0;
  bool holes_ = false;
};

// Listeners: every one hears each event, in the order they were added (the one added first
// hears first).
template <typename... Args>
class ListenerList : public CallbackSlots<void (*)(Args...)> {
 public:
  using Listener = void (*)(Args...);

  void Notify(Args... args) {
    const int end = this->BeginCall();
    for (int i = 0; i < end; ++i)
      if (Listener l = this->At(i)) l(args...);
    this->EndCall();
  }
};

// Handlers: each event is offered to them from the one added last to the one added first
// until one takes it (answers non-zero), so that a handler a later layer adds comes before
// the general ones added below it. The answer is the taker's, 0 when none took it.
template <typename... Args>
class HandlerList : public CallbackSlots<int (*)(Args...)> {
 public:
  using Handler = int (*)(Args...);

  int Offer(Args... args) {
    int answer = 0;
    const int end = this->BeginCall();
    for (int i = end - 1; i >= 0 && !answer; --i)
      if (Handler h = this->At(i)) answer = h(args...);
    this->EndCall();
    return answer;
  }
};

}  // namespace cv
