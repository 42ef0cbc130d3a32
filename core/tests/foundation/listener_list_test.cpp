// The listener and handler lists of one event: every listener hears, in the order added; the
// handlers are offered the event newest first until one takes it; and a function that adds or
// removes functions while it is called leaves the others called.
#include <gtest/gtest.h>

#include <string>

#include "foundation/listener_list.h"

using namespace cv;

namespace {

// Listeners are plain functions that receive only the event value, so the log and the list they
// change are globals.
std::string g_heard;
ListenerList<int> g_list;

void A(int v) { g_heard += "a" + std::to_string(v); }
void B(int v) { g_heard += "b" + std::to_string(v); }
void C(int v) { g_heard += "c" + std::to_string(v); }
void RemovesB(int v) {
  g_heard += "r";
  g_list.Remove(B);
}
void RemovesItself(int v) {
  g_heard += "s";
  g_list.Remove(RemovesItself);
}
void AddsC(int v) {
  g_heard += "+";
  g_list.Add(C);
}
void NotifiesAgain(int v) {
  g_heard += "n";
  // The value counts down, so Notify(1) nests one call with 0 and stops there.
  if (v > 0) g_list.Notify(v - 1);
}

class ListenerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard.clear();
    // The list outlives each test, so every listener is taken out by name; one that is absent just
    // makes Remove return false. A new listener function must be added here, or it leaks into
    // later tests.
    for (auto l : {A, B, C, RemovesB, RemovesItself, AddsC, NotifiesAgain}) g_list.Remove(l);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(ListenerListTest, EveryListenerHearsInTheOrderAdded) {
  EXPECT_TRUE(g_list.Add(B));
  EXPECT_TRUE(g_list.Add(A));
  EXPECT_TRUE(g_list.Add(C));
  g_list.Notify(1);
  EXPECT_EQ(g_heard, "b1a1c1");
}

TEST_F(ListenerListTest, AddingTwiceAddsOnceAndRemovingLeavesTheOthers) {
  EXPECT_TRUE(g_list.Add(A));
  EXPECT_FALSE(g_list.Add(A)) << "an install run twice adds its listener once";
  EXPECT_FALSE(g_list.Add(nullptr));
  g_list.Add(B);
  g_list.Add(C);
  EXPECT_EQ(g_list.Count(), 3);
  EXPECT_TRUE(g_list.Remove(B));
  EXPECT_FALSE(g_list.Remove(B));
  g_list.Notify(2);
  EXPECT_EQ(g_heard, "a2c2");
  EXPECT_FALSE(g_list.Contains(B));
  EXPECT_EQ(g_list.Count(), 2);
}

TEST_F(ListenerListTest, AListenerRemovedDuringACallIsNotCalledAfterItsRemoval) {
  g_list.Add(A);
  g_list.Add(RemovesB);
  g_list.Add(B);
  g_list.Add(C);
  g_list.Notify(1);
  // B stood after RemovesB and had not been called yet, so it drops out of this same call, while C
  // behind it still hears.
  EXPECT_EQ(g_heard, "a1rc1");
  g_heard.clear();
  g_list.Notify(2);
  EXPECT_EQ(g_heard, "a2rc2") << "the list is closed up after the call";
  EXPECT_EQ(g_list.Count(), 3);
}

TEST_F(ListenerListTest, AListenerMayRemoveItselfAndTheRestStillHear) {
  g_list.Add(A);
  g_list.Add(RemovesItself);
  g_list.Add(B);
  g_list.Notify(1);
  g_list.Notify(2);
  // The first event gives a1, s, b1; the second finds only A and B, giving a2, b2.
  EXPECT_EQ(g_heard, "a1sb1a2b2");
}

TEST_F(ListenerListTest, AListenerAddedDuringACallHearsFromTheNextEvent) {
  g_list.Add(AddsC);
  g_list.Add(A);
  g_list.Notify(1);
  EXPECT_EQ(g_heard, "+a1");
  g_heard.clear();
  g_list.Notify(2);
  // AddsC tries to add C again, but the duplicate is refused, so c2 appears once.
  EXPECT_EQ(g_heard, "+a2c2");
}

TEST_F(ListenerListTest, ANestedEventReachesEveryListenerAndRemovalWaitsForTheOutermostCall) {
  g_list.Add(A);
  g_list.Add(NotifiesAgain);
  g_list.Add(RemovesB);
  g_list.Add(B);
  g_list.Notify(1);
  // The inner event runs inside NotifiesAgain; B goes in the inner call and is not heard in
  // the outer one either.
  EXPECT_EQ(g_heard, "a1na0nrr");
  EXPECT_EQ(g_list.Count(), 3);
}

std::string g_offered;
HandlerList<int> g_handlers;
int Declines(int v) {
  g_offered += "d";
  return 0;
}
// The answer is the event value itself, so an event of 0 counts as declined.
int Takes(int v) {
  g_offered += "t";
  return v;
}
// The added 100 shows which handler answered: event 1 gives 101 here but 1 from Takes.
int TakesAndLeaves(int v) {
  g_offered += "l";
  g_handlers.Remove(TakesAndLeaves);
  return v + 100;
}

class HandlerListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_offered.clear();
    // g_handlers is shared between tests as well, so each handler function used must be listed
    // here.
    for (auto h : {Declines, Takes, TakesAndLeaves}) g_handlers.Remove(h);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(HandlerListTest, TheHandlerAddedLastIsOfferedTheEventFirstAndTheFirstTakerAnswers) {
  EXPECT_EQ(g_handlers.Offer(5), 0) << "nobody to take it";
  g_handlers.Add(Takes);
  g_handlers.Add(Declines);
  EXPECT_EQ(g_handlers.Offer(5), 5);
  EXPECT_EQ(g_offered, "dt");
  g_offered.clear();
  // Declines and then Takes are both asked, and with no nonzero answer the offer itself returns 0.
  EXPECT_EQ(g_handlers.Offer(0), 0) << "an answer of 0 is no taking";
  EXPECT_EQ(g_offered, "dt");
}

TEST_F(HandlerListTest, AHandlerThatTakesTheEventKeepsItFromTheEarlierOnesOnlyForThatEvent) {
  g_handlers.Add(Takes);
  g_handlers.Add(TakesAndLeaves);
  // TakesAndLeaves was added last, so it is asked first. It removes itself while being called, and
  // its answer still comes back and keeps Takes from being asked.
  EXPECT_EQ(g_handlers.Offer(1), 101);
  EXPECT_EQ(g_offered, "l");
  g_offered.clear();
  EXPECT_EQ(g_handlers.Offer(2), 2) << "the earlier handler is offered the next event";
  EXPECT_EQ(g_offered, "t");
  EXPECT_EQ(g_handlers.Count(), 1);
}

}  // namespace
