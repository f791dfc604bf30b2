Attribute VB_Name = "mdl_Log_ERR"
Public Sub hLog(pText As String)
    Debug.Print pText
End Sub
