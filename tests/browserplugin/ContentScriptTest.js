// The extension's content script in a stand-in page: a word is reported after the pointer rests
// on it, once while it stays there, and again after the pointer left the words and came back; a
// word is whole when characters outside the basic plane stand in or beside it.
"use strict";

const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const script = fs.readFileSync(process.argv[2], "utf8");

const timers = [];
const sent = [];
let moveListener = null;
// The page: one text node, "the house of cards", 10 pixels per code unit on one line.
const textNode = { nodeType: 3, textContent: "the house of cards" };
const context = {
  Node: { TEXT_NODE: 3 },
  document: {
    caretPositionFromPoint: (x) => {
      const offset = Math.floor(x / 10);
      return offset < textNode.textContent.length ? { offsetNode: textNode, offset } : null;
    },
    addEventListener: (type, listener) => {
      if (type === "mousemove") moveListener = listener;
    },
  },
  browser: { runtime: { sendMessage: (message) => sent.push(message) } },
  setTimeout: (callback) => { timers.push(callback); return timers.length; },
  clearTimeout: (id) => { if (id > 0) timers[id - 1] = null; },
};
vm.runInNewContext(script, context);
assert.ok(moveListener, "the script listens to the pointer");

function restAt(x) {
  moveListener({ clientX: x, clientY: 5 });
  const pending = timers.splice(0).filter(Boolean);
  pending.forEach((callback) => callback());
}

restAt(55); // inside "house", on its "o"
assert.deepStrictEqual(sent.map((m) => [m.text, m.value]), [["house", 1]]);
restAt(45); // still "house"
assert.strictEqual(sent.length, 1);
restAt(125); // "of"
restAt(45); // back on "house": a new word since the last one
assert.deepStrictEqual(sent.map((m) => m.text), ["house", "of", "house"]);
restAt(500); // past the text: no word under the pointer
restAt(45); // the same word again after leaving the words
assert.deepStrictEqual(sent.map((m) => m.text), ["house", "of", "house", "house"]);
// Characters of two code units: letters of the word stay in it whatever half the pointer is on,
// other characters (pictographs) end it.
const wide = [
  // text, code unit under the pointer, the word and the pointer's offset in it
  ["\u{20BB7}\u91CE\u5BB6 is open", 0, "\u{20BB7}\u91CE\u5BB6", 0],
  ["\u{20BB7}\u91CE\u5BB6 is open", 1, "\u{20BB7}\u91CE\u5BB6", 0],
  ["\u{20BB7}\u91CE\u5BB6 is open", 3, "\u{20BB7}\u91CE\u5BB6", 3],
  ["x = \u{1D400}\u{1D401}c + 1", 8, "\u{1D400}\u{1D401}c", 4],
  ["the \u{10330}\u{10331}\u{10332} word", 6, "\u{10330}\u{10331}\u{10332}", 2],
  ["cats\u{1F431}dogs", 1, "cats", 1],
  ["cats\u{1F431}dogs", 7, "dogs", 1],
  ["cats\u{1F431}\u{1F3FD}dogs", 10, "dogs", 2],
  ["caf\u00E9\u{1F600}", 2, "caf\u00E9", 2],
];
for (const [text, unit, word, value] of wide) {
  textNode.textContent = text;
  sent.length = 0;
  restAt(500); // off the words first
  restAt(unit * 10 + 5);
  assert.deepStrictEqual(sent.map((m) => [m.text, m.value]), [[word, value]],
      `${JSON.stringify(text)} at ${unit}`);
}
for (const [text, unit] of [["a \u{1F431} b", 2], ["a \u{1F431} b", 3], ["\uD800 lone", 0]]) {
  textNode.textContent = text;
  sent.length = 0;
  restAt(unit * 10 + 5);
  assert.strictEqual(sent.length, 0, `nothing for ${JSON.stringify(text)} at ${unit}`);
}
console.log("content script: ok");
