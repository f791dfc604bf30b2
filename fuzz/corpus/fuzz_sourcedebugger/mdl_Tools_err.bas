Attribute VB_Name = "mdl_Tools_err"
Public Function hErrorHandler(pText As String, pNumber As Long, pSource As String, pModule As String, pProc As String, pIns As Long) As Long
    hErrorHandler = ID_ErrorHandle_Ignore
End Function
