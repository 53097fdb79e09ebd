/*
 * Checks the look-ups that wait for given words in the input, and the modem commands for
 * initialising, dialling and hanging up. The look-up tests deliver text through the cable and
 * check both the index found and what is left unread. The Modem fixture stores the command strings
 * in the object and attaches a HayesModem that answers from a script and records what it was sent,
 * so a test can compare the result of a call with the exact order of commands.
 */
#include "core/comm_fixture.h"
#include "rig/hayes_modem.h"
#include "rig/test_files.h"

namespace {

using namespace testing;
using LookUp = OpenCommTest;
using ModemOptions = CommTest;

TEST_F(LookUp, FindsTheFirstTargetInEitherCaseAndLeavesTheRest) {
  ASSERT_TRUE(Deliver(cable, comm, std::string("a\0b busy CONNECT 1234567 ERROR.", 31)));
  char buffer[20];
  // BUSY and SY are complete at the same byte, and the lower index wins. The captured text
  // includes the target and a terminator.
  EXPECT_EQ(InputUntilLookUp(comm, "CONNECT\0BUSY\0SY\0", buffer, 19), 1);
  EXPECT_EQ(std::string(buffer, 9), std::string("a\0b busy\0", 9));
  EXPECT_EQ(InputUntilLookUp(comm, "CONNECT\0", buffer, 8), 0);
  // Five characters fill the buffer before the target comes, which gives -1 and uses them up.
  EXPECT_EQ(InputUntilLookUp(comm, "CONNECT\0", buffer, 5), -1);
  EXPECT_STREQ(buffer, " 1234");
  EXPECT_EQ(qorvWaitFor(comm, "OK,ERROR", ",", 25'000), 1);
  EXPECT_EQ(GetLookUpTimeOut(comm), 25'000);
  EXPECT_EQ(TakeInput(comm), ".");
}

TEST_F(LookUp, FindsADoubleByteTargetWhoseSecondByteLooksLikeALetter) {
  const auto japanese = HOOK_IMPORT(CharUpperBuffA, [](char* text, DWORD length) {
    for (DWORD at = 0; at < length; at += IsDBCSLeadByteEx(932, text[at]) ? 2 : 1) {
      if (text[at] >= 'a' && text[at] <= 'z') text[at] -= 'a' - 'A';
    }
    return length;
  });
  ASSERT_TRUE(Deliver(cable, comm, "\x83Gok \x83gok ."));
  // The first candidate has G as its second byte and is another character. If case were folded
  // there, it would match and more than " ." would be left over. The point as second target ends a
  // miss with 1.
  EXPECT_EQ(DiscardUntilLookUp(comm, "\x83gOK\0.\0"), 0);
  EXPECT_EQ(TakeInput(comm), " .");
}

TEST_F(LookUp, GivesUpOnListsThatItCannotUse) {
  std::string list;
  for (int index = 0; index < 60; ++index) list += "<" + std::to_string(index) + ">" + '\0';
  ASSERT_TRUE(Deliver(cable, comm, "<49><48>x"));
  // Entry 49 is in the list and comes first in the input, yet 48 is found: the entries from the
  // fiftieth on are not used.
  EXPECT_EQ(DiscardUntilLookUp(comm, list.c_str()), 48);
  EXPECT_EQ(DiscardUntilLookUp(comm, ""), -1);
  EXPECT_EQ(qorvWaitFor(comm, ("x," + std::string(1023, 'y')).c_str(), ",", 100), -1);
  EXPECT_EQ(TakeInput(comm), "x");
}

TEST_F(LookUp, WithoutAControlAnAutomaticOneEndsInTheLog) {
  SetLookUpText(comm, "OK|ERROR", '|');
  AddLookUpString(RecordOf(comm), "R|ignored", '|');
  // The pointer stands just behind the text, and the count says how much of it may be looked at.
  // With 8, ERROR matches; with 4 the view is "RROR", so R, added as index 2, matches instead.
  EXPECT_EQ(MatchLookUpString(RecordOf(comm), "an ERROR" + 8, 8), 1);
  EXPECT_EQ(MatchLookUpString(RecordOf(comm), "an ERROR" + 8, 4), 2);
  SetAutoProcess(comm, PW_AUTO_RECEIVE);
  DeleteLog();
  cable.Send("OK");
  EXPECT_TRUE(WaitUntil([] { return ReadLog().find("Lt-lkup(321)") != std::string::npos; }));
  EXPECT_THAT(host.events, IsEmpty());
}

std::string OptionsOf(HWND comm) {
  char buffer[PW_MODEM_OPTIONS_SIZE];
  return {buffer, static_cast<size_t>(GetModemOptions(comm, buffer))};
}

TEST_F(ModemOptions, KeepEveryFieldInItsPlace) {
  EXPECT_EQ(OptionsOf(comm), "\t");
  const std::string longest(198, 'x');
  const std::pair<std::string, std::string> cases[] = {{"N\tI\tT\tP\tA\tH\t9600\r\n", "N\tI\tT\tP\tA\tH\t9600\t"},
                                                       {"\t\tT\t\t\tH", "\t\tT\t\t\tH\t"},
                                                       {longest, longest + "\t"},
                                                       {longest + "y", longest + "\t"},
                                                       {"", "\t"}};
  for (const auto& [text, readBack] : cases) {
    SetModemOptions(comm, text.c_str());
    EXPECT_EQ(OptionsOf(comm), readBack);
  }
}

TEST_F(ModemOptions, TheModemListFillsComboAndListBoxes) {
  const auto makeBox = [&](const char* kind, DWORD style) {
    return CreateWindowA(kind, "", WS_CHILD | style, 0, 0, 99, 99, host.Get(), nullptr, nullptr, nullptr);
  };
  HWND box = makeBox("COMBOBOX", CBS_DROPDOWNLIST);
  EXPECT_EQ(FillComboWithModemNames(comm, box), 0);
  EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), 1);

  const std::string paths[] = {"C:\\windows\\MODEM.LST", "C:\\windows\\system32\\MODEM.LST"};
  WriteWholeFile(paths[0], "Zulu\tATZ\r\nAlpha 2400\r\n" + std::string(250, 'x') + "\r\n\r\nAfter the end\r\n");
  WriteWholeFile(paths[1], "Found later\r\n");
  SetModemOptions(comm, "alpha");
  box = makeBox("LISTBOX", LBS_SORT);
  EXPECT_EQ(FillListWithModemNames(comm, box), 1);
  std::vector<std::pair<std::string, int>> entries;
  for (char text[256]; SendMessageA(box, LB_GETTEXT, entries.size(), reinterpret_cast<LPARAM>(text)) != LB_ERR;) {
    entries.emplace_back(text, SendMessageA(box, LB_GETITEMDATA, entries.size(), 0));
  }
  // The number beside each name is its line as read from the file, with 0 for the built-in entry.
  // The line of 250 is read in pieces of 199 and 50, the character between them being skipped, and
  // the blank line ends the list.
  EXPECT_THAT(entries, ElementsAre(Pair("Alpha 2400", 2), Pair("Hayes Compatible", 0), Pair(std::string(50, 'x'), 4),
                                   Pair(std::string(199, 'x'), 3), Pair("Zulu", 1)));
  EXPECT_EQ(SendMessageA(box, LB_GETCURSEL, 0, 0), 0);
  for (const std::string& path : paths) DeleteFileA(path.c_str());
}

using ModemCommands = OpenCommTest;

TEST_F(ModemCommands, ControlCharactersAndPausesAreUnderstood) {
  const DWORD start = GetTickCount();
  EXPECT_EQ(OutputModem(comm, "AT^[~Z^M^"), 1);
  EXPECT_GE(GetTickCount() - start, 1200U);
  qorvSend(comm, ".");
  EXPECT_EQ(cable.ReceiveThrough("."), "AT\x1bZ\r.");
}

TEST_F(ModemCommands, FailWhenTheQueueHasNoRoomOrThePortIsClosed) {
  cable.SetBaudRate(300);
  ASSERT_NO_FATAL_FAILURE(JamOutput());
  // Fills the last free bytes one at a time, so that not even a single character fits.
  while (OutputText(comm, "j")) {
  }
  EXPECT_EQ(OutputModem(comm, "AT^M"), 0);
  Close();
  EXPECT_EQ(OutputModem(comm, "AT^M"), 0);
}

class Modem : public OpenCommTest {
 protected:
  // The fields are, in order, the name, initialising, tone dialling, pulse dialling, answering and
  // hanging up. The tests below depend on these places.
  Modem() { SetModemOptions(comm, "Name\tATZ^M\tATDT\tATDP\tATS0=2^M\t+++ATH0^M"); }

  HayesModem modem{cable, device};
};

TEST_F(Modem, IsInitialisedAndSetToAnswer) {
  EXPECT_EQ(CheckModem(comm), 1);
  EXPECT_EQ(InitModemForAnswer(comm), 1);
  modem.Script("ATZ", "ERROR");
  EXPECT_EQ(InitModem(comm), 0);
  EXPECT_EQ(InitModemForAnswer(comm), 0);
  // The second InitModemForAnswer stops at the refused ATZ and sends no ATS0=2.
  EXPECT_THAT(modem.Commands(), ElementsAre("AT", "ATZ", "ATS0=2", "ATZ", "ATZ"));
  EXPECT_EQ(GetLookUpTimeOut(comm), 10000);
}

TEST_F(Modem, EachAnswerToADialHasItsResult) {
  const std::tuple<const char*, int, const char*> cases[] = {{"BUSY", 3, "Busy"},
                                                             {"NO DIALTONE", 2, "No Dial Tone"},
                                                             {"NO CARRIER", 1, "No Carrier"},
                                                             {"CONNECT 9600", 0, ""}};
  for (const auto& [answer, result, text] : cases) {
    modem.Script("ATD", answer);
    SetDialMode(comm, 0);
    EXPECT_EQ(Dial(comm, "5~5^5"), result);
    SetDialMode(comm, 1);
    // Thirteen just holds the longest text, "No Dial Tone", with its terminator.
    char said[13] = "?";
    qorvDial(comm, "1", said);
    EXPECT_STREQ(said, text);
  }
  EXPECT_THAT(modem.Commands(), Each(AnyOf("ATDT5~5^5", "ATDP1")));
  EXPECT_EQ(GetCarrier(comm), 1);
}

TEST_F(Modem, ADialThatIsNotAnsweredIsGivenUpWithOneReturn) {
  modem.Script("ATD", "");
  SetDialTimeOut(comm, 100);
  EXPECT_EQ(Dial(comm, "1"), PW_DIAL_TIMEOUT);
  SetDialTimeOut(comm, INT_MAX);
  // The third command is ATDT2, after ATDT1 and the lone return that gave it up, so HangUp is
  // called from within the second dial.
  const WhenReady cancel([&] { return modem.Commands().size() == 3; }, [&] { EXPECT_EQ(HangUp(comm), 1); });
  EXPECT_EQ(Dial(comm, "2"), PW_DIAL_CANCELLED);
  EXPECT_EQ(CheckModem(comm), 1);
  EXPECT_THAT(modem.Commands(), ElementsAre("ATDT1", "", "ATDT2", "", "AT"));

  const WhenReady destroy([&] { return modem.Commands().size() == 6; }, [&] { DestroyWindow(comm); });
  EXPECT_EQ(Dial(comm, "3"), PW_DIAL_TIMEOUT);
}

TEST_F(Modem, HangingUpTriesDtrBeforeTheCommand) {
  for (const auto hangUp : {HangUp, Disconnect}) {
    device.lines |= MS_RLSD_ON;
    EXPECT_EQ(hangUp(comm), 1);
    EXPECT_TRUE(device.dtr);
  }
  EXPECT_THAT(modem.Commands(), IsEmpty());

  // Up to here dropping DTR ended the carrier, so no command was sent and DTR was raised again.
  // From here the command has to do it.
  device.dtrHangsUp = false;
  device.lines |= MS_RLSD_ON;
  modem.Script("ATH", "ERROR");
  EXPECT_EQ(HangUp(comm), 0);
  modem.Script("ATH", "OK");
  EXPECT_EQ(HangUp(comm), 1);
  modem.Script("ATH", "");
  device.lines |= MS_RLSD_ON;
  EXPECT_EQ(Disconnect(comm), 0);
  EXPECT_TRUE(WaitUntil([&] { return modem.Commands() == std::vector<std::string>(3, "+++ATH0"); }));
}

}  // namespace
