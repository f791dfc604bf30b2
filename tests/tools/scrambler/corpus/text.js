// Strings with line comment marks, tabs, non-ASCII letters and escaped quotes.
var vGreeting = "Grüße aus Köln – 20 €";
var vTabbed = "a	b	c";
var vMarks = "// not a comment";
var vQuote = "she said \"hi\"";
var vSingle = 'it is // fine';
var vMixed = "x" + 'y' /* between */ + "z";
var vCode = "function vNotMine() { return 1; }";

//#no-scramble: vExported
// #no-scramble: hShown
//#export
var vExported = { hShown: 1 };
//#endexp

function hJoin(pParts) {
    var vOut = "";
    for (var vK = 0; vK < pParts.length; vK++) {
        if (vK > 0) { vOut = vOut + "|"; }
        vOut = vOut + pParts[vK];
    }
    return vOut;
}

console.log(hJoin([vGreeting, vTabbed, vMarks, vQuote, vSingle, vMixed, vCode]));
console.log(vTabbed.split("\t").length, vExported.hShown);
