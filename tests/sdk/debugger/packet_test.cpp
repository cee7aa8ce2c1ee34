// Frames, sessions, byte helpers and the stream reassembler.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "channel_peers.h"
#include "platform/engine/player.h"
#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/debug_channel_error.h"
#include "sdk/debugger/packet_handler.h"
#include "sdk/debugger/sdk_packet.h"
#include "sdk/debugger/session_manager.h"
#include "sdk/debugger/session_text.h"
#include "support/bridge_test.h"

namespace {

using debugger_test::Frame;
using debugger_test::Joined;
using debugger_test::RawFrame;
using sdk::debugger::BinaryUtil;
using sdk::debugger::PacketHandler;
using sdk::debugger::PacketRole;
using sdk::debugger::SdkPacket;
using testing::ElementsAre;
using testing::HasSubstr;

class PacketTest : public testing_support::BridgeTest {};

TEST_F(PacketTest, EncodesTheFrameWithByteLengths) {
  EXPECT_THAT(Frame("s1", "{}"),
              ElementsAre(0x10, 0, 0, 0, 2, 0, 0, 0, 0x73, 0x31, 2, 0, 0, 0, 0x7B, 0x7D));
  // "é" is two bytes of UTF-8: the lengths count bytes.
  const std::vector<std::uint8_t> frame = Frame("s", "\"é\"");
  EXPECT_EQ(BinaryUtil::readInt32(frame, 0), 17);
  EXPECT_EQ(BinaryUtil::readInt32(frame, 9), 4);
}

TEST_F(PacketTest, EncodeGivesAPacketWithoutSessionANewGuidAndKeepsIt) {
  SdkPacket packet;
  packet.body = "{}";
  const std::vector<std::uint8_t> first = packet.Encode();
  ASSERT_TRUE(packet.session.has_value());
  EXPECT_TRUE(std::regex_match(packet.session->str(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                          "[0-9a-f]{12}")))
      << *packet.session;
  EXPECT_EQ(packet.Encode(), first);
  EXPECT_THAT(Infos(), ElementsAre("session:" + *packet.session));
  EXPECT_NE(sdk::debugger::SessionManager::GetInstance().GetSessionId(), *packet.session);

  SdkPacket noBody;
  noBody.session = "s";
  EXPECT_THROW(noBody.Encode(), sdk::debugger::DebugChannelError);
}

// Sessions up to SessionText::kInline bytes are held in the packet, longer ones on the heap:
// either way the text reads, compares, copies, moves and comes out of a frame the same.
TEST(SessionTextTest, HoldsShortAndLongTextsAlike) {
  constexpr std::size_t kInline = sdk::debugger::SessionText::kInline;
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{1}, std::size_t{36}, kInline, kInline + 1, std::size_t{300}}) {
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('0' + i % 43);
    const std::string where = "length " + std::to_string(length);

    const sdk::debugger::SessionText session(text);
    EXPECT_EQ(session.size(), length) << where;
    EXPECT_EQ(session.empty(), length == 0) << where;
    EXPECT_EQ(std::string_view(session), text) << where;
    const std::string copy = session;
    EXPECT_EQ(copy, text) << where;
    EXPECT_TRUE(session == text && text == session && session == text.c_str()) << where;
    EXPECT_EQ("s:" + session, "s:" + text) << where;
    std::string other = text + "x";
    EXPECT_NE(session, other) << where;
    if (length != 0) {
      other = text;
      other.back() = '~';
      EXPECT_NE(session, other) << where;
    }

    sdk::debugger::SessionText copied = session;
    const sdk::debugger::SessionText moved = std::move(copied);
    EXPECT_EQ(moved, session) << where;
    copied = moved;
    EXPECT_EQ(copied.str(), text) << where;

    const std::vector<std::uint8_t> frame = RawFrame(text, "{}");
    PacketHandler handler(PacketRole::SERVER);
    std::vector<SdkPacket> got;
    for (std::size_t pos = 0; pos < frame.size(); pos += 7) {
      handler.HandlePackets(frame.data() + pos, std::min<std::size_t>(7, frame.size() - pos), got);
    }
    ASSERT_EQ(got.size(), 1u) << where;
    EXPECT_EQ(got[0].session, text) << where;
    EXPECT_EQ(got[0].sessionLen, static_cast<std::int32_t>(length)) << where;
  }
}

TEST_F(PacketTest, BinaryUtilReadsWritesAndPrints) {
  std::vector<std::uint8_t> bytes(6, 0);
  BinaryUtil::writeInt32(bytes, 2, -2);
  EXPECT_THAT(bytes, ElementsAre(0, 0, 0xFE, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(BinaryUtil::readInt32(bytes, 2), -2);
  EXPECT_THROW(BinaryUtil::writeInt32(bytes, 3, 1), std::out_of_range);
  // Absent, too short, start at or past the end, or too close to it: 0.
  EXPECT_EQ(BinaryUtil::readInt32({}, 0), 0);
  EXPECT_EQ(BinaryUtil::readInt32(std::vector<std::uint8_t>{1, 2, 3}, 0), 0);
  EXPECT_EQ(BinaryUtil::readInt32(bytes, 6), 0);
  EXPECT_EQ(BinaryUtil::readInt32(bytes, 4), 0);

  const std::vector<std::uint8_t> sample{0x10, 0, 0, 0, 2, 0};
  EXPECT_EQ(BinaryUtil::PrintByteArrayInHex(sample), "10000000 0200");
  EXPECT_EQ(BinaryUtil::PrintByteArray(sample), "{16,0,0,0, 2,0,}");
  EXPECT_EQ(BinaryUtil::PrintByteArrayInHex(std::vector<std::uint8_t>(4, 0xAB)), "ABABABAB ");
}

// Three frames, one with an empty body, cut at every position into two reads, and fed one
// byte per read: always the three packets in order, nothing left over.
TEST_F(PacketTest, ReassemblesFramesCutAnywhere) {
  // The third frame's session is one that Encode made.
  const std::vector<std::uint8_t> stream =
      Joined({Frame("a", R"({"k":1})"), Frame("bb", ""), Frame("", std::string(300, 'x'))});

  auto check = [&](const std::vector<SdkPacket>& got, const PacketHandler& handler,
                   const std::string& where) {
    ASSERT_EQ(got.size(), 3u) << where;
    EXPECT_EQ(got[0].session, "a") << where;
    EXPECT_EQ(got[0].body, R"({"k":1})") << where;
    EXPECT_EQ(got[1].body, "") << where;
    EXPECT_EQ(got[1].bodyLen, 0) << where;
    EXPECT_EQ(got[1].totalLen, 14) << where;
    EXPECT_EQ(got[2].body, std::string(300, 'x')) << where;
    EXPECT_EQ(got[2].sessionLen, 36) << where;
    EXPECT_TRUE(handler.Remaining().empty()) << where;
  };

  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    PacketHandler handler(PacketRole::SERVER);
    std::vector<SdkPacket> got = handler.HandlePackets(stream.data(), cut);
    for (SdkPacket& p : handler.HandlePackets(stream.data() + cut, stream.size() - cut)) {
      got.push_back(std::move(p));
    }
    check(got, handler, "cut at " + std::to_string(cut));
  }
  PacketHandler handler(PacketRole::CLIENT);
  std::vector<SdkPacket> got;
  for (std::uint8_t byte : stream) handler.HandlePackets(&byte, 1, got);
  check(got, handler, "one byte per read");
  EXPECT_TRUE(Errors().empty());
}

// Without a player nothing is logged, and most reads inside a body take a shorter way than
// the logged ones: both must give the same packets from the same reads and keep the same
// bytes, whatever the read size. One frame declares 5 bytes beyond its body, which are
// skipped.
TEST(PacketHandlerTest, ReassemblesTheSameWithAndWithoutALog) {
  ASSERT_EQ(platform::engine::Player::CurrentOrNull(), nullptr);
  std::string big(5000, ' ');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  std::vector<std::uint8_t> padded = RawFrame("p", R"({"n":2})");
  BinaryUtil::writeInt32(padded, 0, static_cast<std::int32_t>(padded.size() + 5));
  padded.insert(padded.end(), 5, 0xEE);
  const std::vector<std::uint8_t> unfinished = Frame("u", big);
  const std::size_t kept = 3000;  // bytes of the unfinished frame in the stream
  std::vector<std::uint8_t> stream =
      Joined({Frame("a", big), RawFrame("bb", ""), padded, Frame("s", std::string(300, 'z'))});
  stream.insert(stream.end(), unfinished.begin(),
                unfinished.begin() + static_cast<std::ptrdiff_t>(kept));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", big}, {"bb", ""}, {"p", R"({"n":2})"}, {"s", std::string(300, 'z')}};
  struct Result {
    std::vector<SdkPacket> packets;
    std::vector<std::size_t> after;  // packets so far, after each read
    std::size_t pending = 0;
  };
  const auto reassemble = [&](std::size_t chunk) {
    PacketHandler handler(PacketRole::SERVER);
    Result r;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
      handler.HandlePackets(stream.data() + pos, std::min(chunk, stream.size() - pos), r.packets);
      r.after.push_back(r.packets.size());
    }
    r.pending = handler.PendingBytes();
    return r;
  };

  for (const std::size_t chunk : {1u, 2u, 3u, 5u, 7u, 13u, 48u, 100u, 1000u, 4096u, 20000u}) {
    const std::string where = "reads of " + std::to_string(chunk);
    const Result quiet = reassemble(chunk);
    ASSERT_EQ(quiet.packets.size(), expected.size()) << where;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(quiet.packets[i].session, expected[i].first) << where;
      EXPECT_EQ(quiet.packets[i].body, expected[i].second) << where;
    }
    EXPECT_EQ(quiet.packets[2].totalLen, 25) << where;
    EXPECT_EQ(quiet.pending, kept) << where;

    platform::engine::Player player;
    const Result logged = reassemble(chunk);
    EXPECT_EQ(logged.packets, quiet.packets) << where;
    EXPECT_EQ(logged.after, quiet.after) << where;
    EXPECT_EQ(logged.pending, kept) << where;
  }
}

TEST_F(PacketTest, KeepsTheTailOfAStreamForTheNextRead) {
  const std::vector<std::uint8_t> first = Frame("s1", "{}");
  const std::vector<std::uint8_t> second = Frame("s2", "[]");
  std::vector<std::uint8_t> chunk = first;
  chunk.insert(chunk.end(), second.begin(), second.begin() + 3);

  PacketHandler handler(PacketRole::SERVER);
  std::vector<SdkPacket> got = handler.HandlePackets(chunk.data(), chunk.size());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_THAT(handler.Remaining(), ElementsAre(second[0], second[1], second[2]));
  // A short read on top of a short leftover keeps both, in order.
  handler.HandlePackets(second.data() + 3, 1, got);
  EXPECT_THAT(handler.Remaining(), ElementsAre(second[0], second[1], second[2], second[3]));
  handler.HandlePackets(second.data() + 4, second.size() - 4, got);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].session, "s2");
  handler.HandlePackets(first.data(), 5, got);
  handler.Clear();
  EXPECT_TRUE(handler.Remaining().empty());
}

TEST_F(PacketTest, LogsEachStepOfTheReassembly) {
  const std::vector<std::uint8_t> stream = Joined({Frame("s1", "{}"), Frame("s2", "[1]")});
  PacketHandler handler(PacketRole::SERVER);
  handler.HandlePackets(stream.data(), 20);
  handler.HandlePackets(stream.data() + 20, stream.size() - 20);
  EXPECT_THAT(
      Infos(),
      ElementsAre("数据总长：16,流剩余：16",
                  "desiredLen：12, BaseStream.Length:20, BaseStream.Position:4",
                  "剩余数据大于当前包大小，说明后面还有其他包", "sessionLen：2", "session：s1",
                  "bodyLen：2", "body：{}", "下一包数据总长：17",
                  "数据不够，存起来，下次再解析, len:20,pos:20", "数据总长：17,流剩余：13",
                  "desiredLen：13, BaseStream.Length:17, BaseStream.Position:4", "数据刚好"));
}

// A frame that cannot be read leaves no known next frame: the packets before it are kept,
// one error line says why, and nothing more is read until the owner, who closes the
// connection, clears the reassembler.
TEST_F(PacketTest, RefusesFramesWhoseLengthsDoNotFit) {
  auto withLength = [](std::vector<std::uint8_t> frame, std::size_t at, std::int32_t value) {
    BinaryUtil::writeInt32(frame, at, value);
    return frame;
  };
  const std::vector<std::uint8_t> good = Frame("s1", "{}");
  const struct {
    const char* name;
    std::vector<std::uint8_t> bad;
    const char* error;
  } cases[] = {
      {"negative session length", withLength(good, 4, -1), "session length -1"},
      {"session past the frame", withLength(good, 4, 5), "session length 5"},
      {"negative body length", withLength(good, 10, -7), "body length -7"},
      {"body past the frame", withLength(good, 10, 3), "body length 3"},
      {"frame below 12 bytes", withLength(good, 0, 11), "a length of 11"},
      {"negative frame length", withLength(good, 0, -20), "a length of -20"},
  };
  for (const auto& c : cases) {
    for (const std::size_t split : {std::size_t{0}, good.size() + 6}) {
      SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
      log->Clear();
      PacketHandler handler(PacketRole::SERVER);
      const std::vector<std::uint8_t> chunk = Joined({good, c.bad, good});
      std::vector<SdkPacket> got;
      if (split == 0) {
        handler.HandlePackets(chunk.data(), chunk.size(), got);
      } else {
        handler.HandlePackets(chunk.data(), split, got);
        handler.HandlePackets(chunk.data() + split, chunk.size() - split, got);
      }
      EXPECT_EQ(got.size(), 1u);
      EXPECT_TRUE(handler.Broken());
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_THAT(Errors()[0], HasSubstr(c.error));
      EXPECT_TRUE(handler.HandlePackets(good.data(), good.size()).empty());
      EXPECT_EQ(Errors().size(), 1u);

      handler.Clear();
      EXPECT_FALSE(handler.Broken());
      EXPECT_EQ(handler.HandlePackets(good.data(), good.size()).size(), 1u);
    }
  }
}

// A frame that is only too large is skipped: its declared bytes, a frame hidden in them
// included, are passed over in reads of any size with one error line, and the frame after
// it is read.
TEST_F(PacketTest, SkipsTheDeclaredBytesOfAFrameTooLarge) {
  constexpr std::int32_t kTooLarge = PacketHandler::kMaxFrameLength + 1;
  const std::vector<std::uint8_t> good = Frame("s1", "{}");
  std::vector<std::uint8_t> big(static_cast<std::size_t>(kTooLarge), 0);
  BinaryUtil::writeInt32(big, 0, kTooLarge);
  const std::vector<std::uint8_t> hidden = Frame("hidden", "{}");
  std::copy(hidden.begin(), hidden.end(), big.begin() + 4);
  const std::vector<std::uint8_t> stream = Joined({good, big, Frame("after", "{}")});
  for (const std::size_t chunk : {std::size_t{7}, std::size_t{10240}, stream.size()}) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    log->Clear();
    PacketHandler handler(PacketRole::SERVER);
    std::vector<SdkPacket> got;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
      handler.HandlePackets(stream.data() + pos, std::min(chunk, stream.size() - pos), got);
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].session, "s1");
    EXPECT_EQ(got[1].session, "after");
    EXPECT_FALSE(handler.Broken());
    EXPECT_EQ(handler.PendingBytes(), 0u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("a length of 16777217"));
  }
  // The largest length is skipped as well, however long that takes; memory stays small.
  PacketHandler handler(PacketRole::SERVER);
  log->Clear();
  const std::vector<std::uint8_t> largest = {0xFF, 0xFF, 0xFF, 0x7F};
  handler.HandlePackets(largest.data(), largest.size());
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(handler.HandlePackets(good.data(), good.size()).empty());
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(handler.Remaining().empty());
}

}  // namespace
