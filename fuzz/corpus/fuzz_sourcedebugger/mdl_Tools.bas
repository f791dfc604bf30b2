Attribute VB_Name = "mdl_Tools"
Option Explicit
Private Declare Function GetTickCount Lib "kernel32" () As Long

Public Property Get Ticks() As Long
    Ticks = GetTickCount()
End Property

  Sub hWait(pMilli As Long): Dim vEnd As Long
    vEnd = Ticks + pMilli
    Do While Ticks < vEnd
        DoEvents
    Loop
  End Sub
