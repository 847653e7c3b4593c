"""Reads the running program's main window through AT-SPI, as a screen
reader does: the counters with the labels beside them, the question, every
choice, and the result word after a check. It answers one question right
and one wrong through the accessible actions alone, after the wrong one
reads which choice is marked as the right one, then opens the review (復習)
and reads its list of the missed question, and opens 一覧 and reads its
table of the title's records.

Usage: read_main_window.py TERMS_TSV RECORD_COUNT
TERMS_TSV is the readable source of the first title (a title line, then
"term<TAB>content" lines); RECORD_COUNT the records of its term file.
Exits 0 when everything reads as expected, 1 with the reasons otherwise.
"""

import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The bindings mark the action names deprecated for a replacement they do not
# expose under its own name.
warnings.filterwarnings("ignore", category=DeprecationWarning)

PROGRAM = "pokopen-quiz"
CAPTION = "ぽこぺんくいず"
TIMEOUT = 20.0
# What the right choice, marked after a wrong check, says beside its text.
RIGHT_CHOICE_MARK = "正解の選択肢"

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def wait_for(what, probe):
    """The first true value of probe() within the timeout, else None."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    fail("gave up waiting for " + what)
    return None


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def window_captioned(caption):
    """The program's window of that caption: the main window is a frame, the
    windows it opens are read as fillers."""
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        if application is not None and application.get_name() == PROGRAM:
            for frame in children(application):
                if (frame.get_role() in (Atspi.Role.FRAME, Atspi.Role.FILLER) and
                        frame.get_name() == caption):
                    return frame
    return None


def main_window():
    return window_captioned(CAPTION)


def position(node):
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    return extents.x, extents.y


def of_role(window, role):
    return [node for node in descendants(window) if node.get_role() == role]


def labels(window):
    return of_role(window, Atspi.Role.LABEL)


def counter_rows(window):
    """Each label's text with the texts of the labels to its right on the
    same row, as a screen reader reading by lines gives them."""
    placed = [(position(label), label.get_name()) for label in labels(window)]
    rows = {}
    for (x, y), text in placed:
        row = next((key for key in rows if abs(key - y) <= 4), y)
        rows.setdefault(row, []).append((x, text))
    return [[text for _, text in sorted(row)] for _, row in sorted(rows.items())]


def read_counters(window):
    """The counter values by the label before them: "全部で" -> "20"."""
    values = {}
    for row in counter_rows(window):
        for caption, unit in (("全部で", "問"), ("現在", "問目です"), ("正解は", "問です"),
                              ("現在の登録数は", "個")):
            if caption in row:
                at = row.index(caption)
                if at + 2 < len(row) and row[at + 2] == unit:
                    values[caption] = row[at + 1]
    return values


def act(node, *names):
    """Runs the first of the node's actions that has one of the names."""
    available = [node.get_action_name(i) for i in range(node.get_n_actions())]
    for index, name in enumerate(available):
        if name.lower() in names:
            node.do_action(index)
            return
    fail("%s %r offers no %s action, only %s" % (node.get_role_name(), node.get_name(), names,
                                                  available))


def named(window, role, name):
    return next((node for node in of_role(window, role) if node.get_name() == name), None)


def choices(window):
    """The choice buttons, left column top to bottom, then the right one."""
    buttons = [node for node in of_role(window, Atspi.Role.RADIO_BUTTON)
               if node.get_name() not in ("用語名", "内容")]
    return sorted(buttons, key=lambda button: position(button))


def question(window):
    """The question: the label inside the frame "問題" that holds no options."""
    for frame in of_role(window, Atspi.Role.PANEL):
        if frame.get_name() == "問題" and not of_role(frame, Atspi.Role.RADIO_BUTTON):
            texts = [label.get_name() for label in labels(frame)]
            return texts[0].strip() if texts else None
    return None


def result_word(window):
    words = [label.get_name() for label in labels(window)
             if label.get_name() in ("正解", "間違い")]
    return words[0] if words else None


def expect(what, actual, expected):
    if actual != expected:
        fail("%s reads %r, expected %r" % (what, actual, expected))


def main():
    terms_file, record_count = sys.argv[1], sys.argv[2]
    with open(terms_file, encoding="utf-8") as source:
        lines = source.read().splitlines()
    title, contents = lines[0], dict(line.split("\t") for line in lines[1:])
    questions = str(min(int(record_count), 20))

    window = wait_for("the main window on the accessibility bus", main_window)
    if window is None:
        return 1
    title_box = of_role(window, Atspi.Role.COMBO_BOX)
    expect("the title box", [box.get_name().rstrip() for box in title_box], [title])
    expect("the records counter", read_counters(window).get("現在の登録数は"), record_count)

    start = menu_item(window, "テスト開始")
    if start is None:
        return 1
    act(start, "press", "click", "activate", "trigger")
    if not wait_for("the first question", lambda: question(window) not in (None, "", "問題")):
        return 1

    # One question answered right, the next one wrong.
    for number, answer_right in ((1, True), (2, False)):
        asked = question(window)
        offered = [button.get_name().strip() for button in choices(window)]
        expect("the offered choices", len([text for text in offered if text]), 20)
        if asked not in contents:
            fail("the question %r is not a term of the title" % asked)
            return 1
        right = contents[asked]
        if right not in offered:
            fail("the right answer %r is not among the choices %s" % (right, offered))
            return 1
        pick = offered.index(right) if answer_right else (offered.index(right) + 1) % 20
        missed = (asked, right, offered[pick])
        act(choices(window)[pick], "press", "click", "toggle")
        check = named(window, Atspi.Role.PUSH_BUTTON, "チェック")
        act(check, "press", "click")
        word = wait_for("the result word", lambda: result_word(window))
        print("question %d: %s; choices: %s; picked %s: %s" % (number, asked, " / ".join(offered),
                                                               offered[pick], word))
        expect("the result word", word, "正解" if answer_right else "間違い")
        marked = [button.get_name().strip() for button in choices(window)
                  if button.get_description() == RIGHT_CHOICE_MARK]
        print("marked as the right choice:", " / ".join(marked) or "none")
        expect("the choices marked as right", marked, [] if answer_right else [right])
        counters = read_counters(window)
        print("counters:", ", ".join("%s %s" % item for item in counters.items()))
        expect("全部で", counters.get("全部で"), questions)
        expect("現在", counters.get("現在"), str(number))
        expect("正解は", counters.get("正解は"), "1")
        if number == 1:
            act(named(window, Atspi.Role.PUSH_BUTTON, "次へ"), "press", "click")
            wait_for("the second question", lambda: counters_read(window, "現在", "2"))

    read_review(window, *missed)
    first_term, first_content = lines[1].split("\t")
    read_record_list(window, first_term, first_content, int(record_count))
    print("accessibility: the main window, the review and 一覧 read as expected" if not failures else
          "accessibility: %d failures" % len(failures))
    return 1 if failures else 0


def menu_item(window, name):
    item = next((item for item in of_role(window, Atspi.Role.MENU_ITEM) if item.get_name() == name),
                None)
    if item is None:
        fail("no menu item " + name)
    return item


def read_review(window, asked, right, picked):
    """Opens 復習 and reads the one missed question: its number in the test,
    the question, the right answer and the wrong choice checked."""
    item = menu_item(window, "復習")
    if item is None:
        return
    act(item, "press", "click", "activate", "trigger")
    review = wait_for("the review window", lambda: window_captioned("復習"))
    if review is None:
        return
    entries = wait_for("the review list", lambda: [entry.get_name() for entry in
                                                   of_role(review, Atspi.Role.LIST_ITEM)])
    print("review:", entries)
    expect("the review list", entries,
           ["2問目  %s\n　正解: %s\n　選んだ答え: %s" % (asked, right, picked)])
    texts = [label.get_name() for label in labels(review)]
    if "出題 2 問、正解 1 問 (最初のチェックで正解 1 問)" not in texts:
        fail("the review's counts are not read: %s" % texts)


def read_record_list(window, first_term, first_content, record_count):
    """Opens 一覧 and reads its table as a screen reader does: its name, the
    column headings and the cells of the first record."""
    item = menu_item(window, "一覧")
    if item is None:
        return
    act(item, "press", "click", "activate", "trigger")
    listing = wait_for("the 一覧 window", lambda: window_captioned("一覧"))
    if listing is None:
        return
    table = wait_for("the table of records", lambda: next(iter(of_role(listing, Atspi.Role.TABLE)), None))
    if table is None:
        return
    expect("the table's name", table.get_name(), "レコードの一覧")
    cells = table.get_table_iface() or table
    expect("the table's rows", cells.get_n_rows(), record_count)
    headings = [cells.get_column_header(column).get_name() for column in range(cells.get_n_columns())]
    expect("the table's headings", headings, ["番号", "用語名", "内容"])
    first = [cells.get_accessible_at(0, column).get_name() for column in range(3)]
    print("一覧:", headings, first)
    expect("the first record's cells", first, ["1", first_term, first_content])


def counters_read(window, caption, value):
    return read_counters(window).get(caption) == value


if __name__ == "__main__":
    sys.exit(main())
