"""Rewrites Chinese text: synonyms from word lists of this folder and a few
sentence patterns turned around. Deterministic: the same text and depth give
the same result."""

import os
import re
from collections import Counter

_HERE = os.path.dirname(os.path.abspath(__file__))


def load_word_groups(path):
    """Maps each replaceable word to the next word of its group."""
    table = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            words = line.split("#", 1)[0].split()
            if len(words) < 2:
                continue
            names = [w.rstrip("*") for w in words]
            for index, word in enumerate(words):
                if len(names[index]) < 2:
                    raise ValueError(f"{path}: single characters match inside other words: {word}")
                if not word.endswith("*"):
                    table[word] = names[(index + 1) % len(words)]
    return table


SYNONYMS = load_word_groups(os.path.join(_HERE, "synonyms.txt"))
DEEP_SYNONYMS = {**SYNONYMS, **load_word_groups(os.path.join(_HERE, "phrases.txt"))}

# (pattern over one sentence, template, deep only). Captured parts are
# rewritten with the synonyms; the template's own words stay as they are.
_CLAUSE = r"[^，,]+"
RULES = [
    (re.compile(rf"^(?P<x>{_CLAUSE})的时候，(?P<y>.+)$"), "{x}时，{y}", False),
    (re.compile(rf"^因为(?P<x>{_CLAUSE})，所以(?P<y>.+)$"), "之所以{y}，是因为{x}", True),
    (re.compile(rf"^(?P<x>{_CLAUSE})，(?:是)?因为(?P<y>{_CLAUSE})$"), "因为{y}，所以{x}", True),
    (re.compile(rf"^(?P<p>[^，,]*?)虽然(?P<x>{_CLAUSE})，(?:但是|但|可是)(?P<y>.+)$"), "{p}{x}，不过{y}", True),
    (re.compile(rf"^(?P<p>[^，,]*?)(?:不仅|不但)(?P<x>{_CLAUSE})，(?:而且|还|也)(?P<y>.+)$"), "{p}除了{x}以外，还{y}", True),
    (re.compile(rf"^如果(?P<x>{_CLAUSE})，(?P<y>.+)$"), "倘若{x}，{y}", True),
]

_SENTENCE_END = re.compile(r"([。！？；!?;\r\n]+)")


def substitute(text, table):
    """Replaces words by greedy longest match, left to right, in one pass."""
    longest = max((len(word) for word in table), default=0)
    out = []
    i = 0
    while i < len(text):
        for size in range(min(longest, len(text) - i), 1, -1):
            replacement = table.get(text[i:i + size])
            if replacement is not None:
                out.append(replacement)
                i += size
                break
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def rewrite_sentence(sentence, deep):
    table = DEEP_SYNONYMS if deep else SYNONYMS
    for pattern, template, deep_only in RULES:
        if deep_only and not deep:
            continue
        match = pattern.match(sentence)
        if match:
            parts = {name: substitute(value, table) for name, value in match.groupdict().items()}
            return template.format(**parts)
    return substitute(sentence, table)


def rewrite(text, deep=False):
    """A smart rewrite, or with deep=True a smart original."""
    pieces = _SENTENCE_END.split(text)
    # Even positions hold sentences, odd ones the punctuation and line breaks after them.
    return "".join(piece if index % 2 else rewrite_sentence(piece, deep) for index, piece in enumerate(pieces))


def _bigrams(text):
    return Counter(text[i:i + 2] for i in range(len(text) - 1))


def similarity(original, rewritten):
    """Dice coefficient of the two texts' character bigrams: 1.0 for the same
    text, 0.0 for texts with no two characters in common."""
    a, b = _bigrams(original), _bigrams(rewritten)
    total = sum(a.values()) + sum(b.values())
    if total == 0:
        return 1.0 if original == rewritten else 0.0
    return 2.0 * sum((a & b).values()) / total
