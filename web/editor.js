// The JSME molecule editor in a frame of its own: its GWT loader needs inline script and eval,
// which the lab page's policy refuses, so it runs here under a policy of its own and talks to the
// page by messages alone, both sides checking that the other is of this server's origin.
"use strict";

let applet = null;
// Only a change the user made is sent to the page: the editor also reports the molecules the
// page sets, in its own SMILES, some time after they are read in.
let touched = false;
for (const kind of ["pointerdown", "keydown"])
  document.addEventListener(kind, () => { touched = true; }, true);

function tell(message) {
  window.parent.postMessage(message, window.location.origin);
}

window.jsmeOnLoad = () => {
  applet = new window.JSApplet.JSME("jsme", window.innerWidth + "px", window.innerHeight + "px",
                                    { options: "oldlook,nocanonize,nosearchinchiKey" });
  applet.setCallBack("AfterStructureModified", () => {
    if (touched) tell({ type: "smiles", smiles: applet.smiles() });
  });
  window.addEventListener("resize", () => {
    applet.setSize(window.innerWidth + "px", window.innerHeight + "px");
  });
  tell({ type: "ready" });
};

window.addEventListener("message", (event) => {
  if (event.origin !== window.location.origin || event.source !== window.parent) return;
  const message = event.data || {};
  if (message.type === "set" && applet && typeof message.smiles === "string") {
    touched = false;
    try {
      applet.readGenericMolecularInput(message.smiles);
    } catch (ignored) {
      // A SMILES the editor cannot read is still calculated; the page shows the server's word.
    }
  }
});
