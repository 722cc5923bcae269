// The extension's content script in a stand-in page: a word is reported after the pointer rests
// on it, once while it stays there, and again after the pointer left the words and came back.
"use strict";

const assert = require("assert");
const fs = require("fs");
const vm = require("vm");

const script = fs.readFileSync(process.argv[2], "utf8");

const timers = [];
const sent = [];
let moveListener = null;
// The page: one text node, "the house of cards", 10 pixels per character on one line.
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
console.log("content script: ok");
