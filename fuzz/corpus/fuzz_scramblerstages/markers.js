/* open
//#exp
var vA = "x\"y";
//#endexp
// #no-scramble: vB
f( vB , p1 ) ;