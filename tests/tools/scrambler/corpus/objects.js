// Objects whose members carry own names, reached after a dot.
var vShape = { pWidth: 3, pHeight: 4, name: "box" };

function hArea(pShape) {
    return pShape.pWidth * pShape.pHeight;
}

function Box(pText) {
    this.pText = pText;
    this.value = pText.length;
}
Box.prototype.hDescribe = function () {
    return "Box \"" + this.pText + "\" of " + this.value; // don't mind the apostrophe
};

var vBoxes = [];
for (var vIndex = 0; vIndex < 3; vIndex++) {
    vBoxes.push(new Box("item " + vIndex));
}
var vNames = vBoxes.map(function (pBox) { return pBox.hDescribe(); });
console.log(hArea(vShape), vShape.name);
console.log(vNames.join("; "));
console.log('single "quoted" text'.length > 0 ? "yes" : "no");
