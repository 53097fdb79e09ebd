/*
 * Reads back the text log that the library writes and compares it entry by entry. Actions on a
 * comm object, or direct calls of the Tracely functions, add entries; TakeEntries then hands back
 * what has gathered and deletes the file. The library begins a new file with its header line, so a
 * non-empty log has to start with that header, which is stripped before the comparison.
 */
#include <oleauto.h>

#include <regex>

#include "core/comm_fixture.h"
#include "platform/handle.h"
#include "rig/test_files.h"

namespace {

using namespace testing;

class Log : public CommTest {
 protected:
  // What was written since the last call, without the header line and with "@" for each time stamp.
  static std::string TakeEntries() {
    const std::string log = std::regex_replace(ReadLog(), std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d )"), "@");
    DeleteLog();
    if (log.empty()) return log;
    constexpr std::string_view kHeader = "@Kel Comm Objects 1.0.0.0 Tracely Log Started\r\n";
    EXPECT_THAT(log, StartsWith(std::string(kHeader)));
    return log.substr(kHeader.size());
  }

  void SetUp() override { DeleteLog(); }
};

TEST_F(Log, DataIsWrittenAsLiterals) {
  const auto quoted = [](size_t count) { return '"' + std::string(count, 'x') + '"'; };
  const std::string more = " + _\r\n          ";
  const std::string fiveReturns = "Chr(13) + Chr(13) + Chr(13) + Chr(13) + Chr(13)";
  // The leading text takes room on the first line. Sixty-eight x split into 32, 32 and 4; after a
  // text of 30, thirteen returns split into 5, 7 and 1. A text of 80 still gets a break after the
  // first literal, one of 81 does not.
  const struct {
    std::string text, data, literal;
  } cases[] = {{"t ", "OK\r\n", "\"OK\" + Chr(13) + Chr(10)"},
               {"t ", "\r\"\xff", "Chr(13) + \"\"\xff\""},
               {"t ", "", "\"\""},
               {"t ", std::string(68, 'x'), quoted(32) + more + quoted(32) + more + quoted(4)},
               {std::string(30, 't'), std::string(13, '\r'),
                fiveReturns + more + fiveReturns + " + Chr(13) + Chr(13)" + more + "Chr(13)"},
               {std::string(80, 't'), "\rx", "Chr(13)" + more + quoted(1)},
               {std::string(81, 't'), "\rx", "Chr(13) + " + quoted(1)}};
  for (const auto& [text, data, literal] : cases) {
    TracelyMsg(comm, 0, text.c_str(), data.data(), data.size());
    EXPECT_EQ(TakeEntries(), "@" + text + literal + "\r\n");
  }
  // A BSTR carries its own length, so the zero in the middle is logged and does not end the text.
  const BSTR wide = SysAllocStringLen(L"a\0b", 3);
  TracelyMsg(nullptr, 0, "wide ", wide);
  SysFreeString(wide);
  EXPECT_EQ(TakeEntries(), "@wide \"a\" + Chr(0) + \"b\"\r\n");
}

TEST_F(Log, EachSwitchLetsItsEntriesThrough) {
  Open();
  EXPECT_THAT(TakeEntries(), AllOf(StartsWith("@BaudRate=1200\r\n\r\n@ByteSize=7\r\n"), HasSubstr("@BaudRate=9600\r\n"),
                                   HasSubstr("@fBinary=True\r\n"), EndsWith("@XonLim=512\r\n\r\n")));
  SetObjectName(comm, "Till");
  SetLookUpTimeOut(comm, 0);
  const auto act = [&] {
    EXPECT_TRUE(Deliver(cable, comm, "in"));
    TakeInput(comm);
    TracelyWriteBytes(RecordOf(comm), "out", 3);
    // The formatted entry is cut at 1024 characters: the 1 and 1023 of the 2000 x.
    TracelyTransfer(comm, "%d%s", 1, std::string(2000, 'x').c_str());
    DiscardUntilLookUp(comm, "OK\0");
    TracelyMsg(host.Get(), 0, "not a comm object", nullptr, 0);
    return TakeEntries();
  };
  EXPECT_EQ(act(), "");
  SetTracelyInput(comm, 1);
  SetTracelyOutput(comm, 1);
  SetTracelyTransfer(comm, 1);
  EXPECT_EQ(act(), "@Till reads 2 bytes: \"in\"\r\n@Till writes 3 bytes: \"out\"\r\n@1" + std::string(1023, 'x') +
                       "\r\n@LookUpTimerExpired\r\n");
}

TEST_F(Log, ThatCannotBeWrittenCostsOnlyItsEntries) {
  {
    // Share mode 0 keeps everyone else from opening the log until this block ends.
    const UniqueHandle locked(
        CreateFileA("C:\\windows\\tracely.txt", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Open();
    OutputText(comm, "x");
    EXPECT_EQ(cable.Receive(1), "x");
  }
  TracelyTrace("one");
  TracelyTrace("");
  TracelyTrace("two");
  EXPECT_EQ(TakeEntries(), "@one\r\n@two\r\n");
}

}  // namespace
