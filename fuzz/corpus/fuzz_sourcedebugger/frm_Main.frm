VERSION 5.00
Begin VB.Form frm_Main
   Caption         =   "Beispiel: Größe"
   ClientHeight    =   3090
   Begin VB.CommandButton cmd_OK
      Caption         =   "OK"
   End
End
Attribute VB_Name = "frm_Main"
Attribute VB_GlobalNameSpace = False
Option Explicit

Private vCount As Long

Private Sub Form_Load()
    vCount = 0
    Caption = "Beispiel"
End Sub

Private Sub cmd_OK_Click()
    Dim vText As String
    Select Case vCount
        Case 0
            vText = "null: " & _
                    "noch " & _
                    "nichts"
        Case Else
            On Local Error GoTo 0
            vText = CStr(vCount)
    End Select

    ' zeigen
    MsgBox vText
End Sub ' mit Kommentar

Public Function hDouble(ByVal pValue As Long, Optional pNote As String = "(x)") As Long
    '# NO ERROR HANDLER
    hDouble = pValue * 2
End Function

Friend Function hHidden() As Long
    hHidden = 1
End Function
