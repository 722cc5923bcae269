// Passes the words the pages' content scripts report to the native host, over one port kept open
// (the host lives as long as the port).
"use strict";

let port = null;

function hostPort() {
  if (port === null) {
    port = browser.runtime.connectNative("kelvor_brisel");
    port.onDisconnect.addListener(() => { port = null; });
  }
  return port;
}

browser.runtime.onMessage.addListener((message) => {
  if (!message || typeof message.text !== "string" || message.text.length === 0) {
    return;
  }
  const value = Number.isInteger(message.value) ? message.value : 0;
  hostPort().postMessage({ text: message.text, value: value });
});
