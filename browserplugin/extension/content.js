// When the pointer has rested over text for 300 ms, takes the word under it (the caret position
// under the pointer, widened to the word) and reports it with its offset in the text node.
"use strict";

const REST_MS = 300;
const MAX_WORD = 254;
let restTimer = 0;
let lastSent = "";

function isWordChar(ch) {
  return /^[\p{L}\p{M}\p{N}'\u2019-]$/u.test(ch);
}

function isHighSurrogate(unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit) {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

// The character (one or two code units) that ends at `index`, and the one that starts there:
// a letter outside the basic plane is one character of the word, not two halves of none.
function charBefore(text, index) {
  const units = index >= 2 && isLowSurrogate(text.charCodeAt(index - 1))
      && isHighSurrogate(text.charCodeAt(index - 2)) ? 2 : 1;
  return text.slice(index - units, index);
}

function charFrom(text, index) {
  return String.fromCodePoint(text.codePointAt(index));
}

function wordAt(x, y) {
  const caret = document.caretPositionFromPoint ? document.caretPositionFromPoint(x, y) : null;
  if (!caret || !caret.offsetNode || caret.offsetNode.nodeType !== Node.TEXT_NODE) {
    return null;
  }
  const text = caret.offsetNode.textContent;
  let offset = Math.min(caret.offset, text.length);
  // A caret between the two halves of a character stands before that character.
  if (offset > 0 && isLowSurrogate(text.charCodeAt(offset))
      && isHighSurrogate(text.charCodeAt(offset - 1))) {
    offset--;
  }
  let start = offset;
  let end = offset;
  while (start > 0 && isWordChar(charBefore(text, start))) start -= charBefore(text, start).length;
  while (end < text.length && isWordChar(charFrom(text, end))) end += charFrom(text, end).length;
  if (end <= start || end - start > MAX_WORD) {
    return null;
  }
  return { text: text.slice(start, end), value: offset - start };
}

document.addEventListener("mousemove", (event) => {
  clearTimeout(restTimer);
  const x = event.clientX;
  const y = event.clientY;
  restTimer = setTimeout(() => {
    const word = wordAt(x, y);
    if (!word) {
      // The pointer left the words: resting on the last one again looks it up again.
      lastSent = "";
    } else if (word.text !== lastSent) {
      lastSent = word.text;
      browser.runtime.sendMessage(word);
    }
  }, REST_MS);
}, { passive: true });
