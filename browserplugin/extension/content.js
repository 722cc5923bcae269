// When the pointer has rested over text for 300 ms, takes the word under it (the caret position
// under the pointer, widened to the word) and reports it with its offset in the text node.
"use strict";

const REST_MS = 300;
const MAX_WORD = 254;
let restTimer = 0;
let lastSent = "";

function isWordChar(ch) {
  return /[\p{L}\p{M}\p{N}'\u2019-]/u.test(ch);
}

function wordAt(x, y) {
  const caret = document.caretPositionFromPoint ? document.caretPositionFromPoint(x, y) : null;
  if (!caret || !caret.offsetNode || caret.offsetNode.nodeType !== Node.TEXT_NODE) {
    return null;
  }
  const text = caret.offsetNode.textContent;
  let start = caret.offset;
  let end = caret.offset;
  while (start > 0 && isWordChar(text[start - 1])) start--;
  while (end < text.length && isWordChar(text[end])) end++;
  if (end <= start || end - start > MAX_WORD) {
    return null;
  }
  return { text: text.slice(start, end), value: caret.offset - start };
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
