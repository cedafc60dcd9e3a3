"""The commands and options of `ulo-voice`, read from its own --help, against
the manual page and the command-line documents: each names every one of
them, and none the program does not have.

    command_line_docs.py BINARY MAN_PAGE COMMAND_LINE_MD TEXT_STEPS_MD
"""
import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z0-9-]*")
# Every command has it (the parser's own): the documents need not repeat it.
HELP = "--help"


def help_text(binary, words):
    return subprocess.run([binary, *words, "--help"], check=True, capture_output=True, text=True).stdout


def program_commands_and_options(binary):
    """Commands as "toggle" or "text itn" (two levels deep), options without --help."""
    commands, options = set(), set()
    pending = [()]
    while pending:
        words = pending.pop()
        text = help_text(binary, list(words))
        options.update(o for o in re.findall(r"^  (?:-\w,)?(--[a-z][a-z0-9-]*)", text, re.M) if o != HELP)
        listed = text.split("Subcommands:", 1)[1] if "Subcommands:" in text else ""
        for name in re.findall(r"^  ([a-z][a-z-]*) ", listed, re.M):
            commands.add(" ".join((*words, name)))
            pending.append((*words, name))
    return commands, options


def roff_plain(text):
    text = text.replace("\\-", "-")
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace('"', "")


def man_commands_and_options(path):
    """Each tagged paragraph of COMMANDS names a command ("text" with its
    steps as "itn | vocab | ..."); options are read up to ENVIRONMENT."""
    source = open(path, encoding="utf-8").read()
    before_environment = source.split(".SH ENVIRONMENT", 1)[0]
    commands_section = before_environment.split(".SH COMMANDS", 1)[1]
    commands = set()
    for tag in re.findall(r"^\.TP\n(.*)$", commands_section, re.M):
        words = re.sub(r"^\.[A-Z]+\s*", "", roff_plain(tag)).split()
        commands.add(words[0])
        if "|" in words:
            commands.update(f"{words[0]} {step}" for step in words[1:] if step != "|")
    return commands, set(OPTION.findall(roff_plain(before_environment))) - {HELP}


def docs_commands_and_options(*paths):
    """The first cell of each table row that starts `ulo-voice ...`."""
    commands, options = set(), set()
    for path in paths:
        for cell in re.findall(r"^\| `ulo-voice ([^`]*)`", open(path, encoding="utf-8").read(), re.M):
            words = [w for w in re.split(r"[ \[\]]+", cell) if w]
            named = []
            for word in words:
                if not re.fullmatch(r"[a-z][a-z-]*", word) or len(named) == 2:
                    break
                named.append(word)
            commands.update(" ".join(named[: count + 1]) for count in range(len(named)))
            options.update(OPTION.findall(cell))
    return commands, options - {HELP}


def main():
    binary, man_page, *docs = sys.argv[1:]
    failures = 0

    def check(name, expected, actual):
        nonlocal failures
        if expected == actual:
            print(f"ok   {name}")
        else:
            failures += 1
            print(f"FAIL {name}: missing {sorted(expected - actual)}, not in the program {sorted(actual - expected)}")

    commands, options = program_commands_and_options(binary)
    man_commands, man_options = man_commands_and_options(man_page)
    doc_commands, doc_options = docs_commands_and_options(*docs)
    check("the manual page's commands", commands, man_commands)
    check("the manual page's options", options, man_options)
    check("the documents' commands", commands, doc_commands)
    check("the documents' options", options, doc_options)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
